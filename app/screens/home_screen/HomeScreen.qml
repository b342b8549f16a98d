import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kavorind

// The home screen: the offline library of downloaded regulations.
Page {
    id: page
    objectName: "homeScreen"

    // The side drawer (opened by the app bar's menu button), the account dialog and the notice
    // list.
    property Drawer drawer: homeDrawer
    function showNotifications() { return homeDialogs.showNotifications() }
    function showAccountDialog() { return homeDialogs.showAccountDialog() }

    readonly property alias screenState: home
    readonly property var user: AuthProvider.user

    HomeScreenState {
        id: home
        objectName: "homeState"
        noticeDialogs: noticeHost.dialogs
    }

    // The first frame of the window starts the request-notice checks.
    readonly property var hostWindow: Window.window
    onHostWindowChanged: home.watchFirstFrame(hostWindow)
    Component.onCompleted: home.watchFirstFrame(hostWindow)

    header: GradientAppBar {
        ToolButton {
            FocusRing {}
            objectName: "homeMenuButton"
            Accessible.name: "Menu"
            visible: page.drawer !== null
            contentItem: MaterialIcon { name: "menu"; color: AppTheme.appBarForeground }
            onClicked: page.drawer.open()
        }

        Loader {
            active: home.isSearching
            visible: active
            Layout.fillWidth: true
            Layout.rightMargin: 8
            sourceComponent: AppBarSearchField {
                objectName: "homeSearchField"
                hint: "Cari peraturan..."
                onTextChanged: home.searchQuery = text
                onCloseRequested: home.toggleSearch()
            }
        }

        RowLayout {
            visible: !home.isSearching
            spacing: 10
            Layout.fillWidth: true
            Rectangle {
                implicitWidth: 34
                implicitHeight: 34
                radius: 10
                color: AppTheme.onGradientContainer
                border.color: AppTheme.onGradientOutline
                MaterialIcon {
                    anchors.centerIn: parent
                    name: "gavel"
                    size: 20
                    color: AppTheme.appBarForeground
                }
            }
            Label {
                text: "KAVOrind"
                textFormat: Text.PlainText
                color: AppTheme.appBarForeground
                font.pixelSize: 22
                font.weight: Font.Black
                font.letterSpacing: 0.6
                Layout.fillWidth: true
            }
        }

        ToolButton {
            FocusRing {}
            objectName: "homeSearchToggle"
            Accessible.name: home.isSearching ? "Tutup Pencarian" : "Cari"
            contentItem: MaterialIcon { name: home.isSearching ? "close" : "search"; color: AppTheme.appBarForeground }
            onClicked: home.toggleSearch()
        }
        ToolButton {
            FocusRing {}
            objectName: "homeBell"
            Accessible.name: "Notifikasi"
            readonly property bool ringing: AuthProvider.requestNotifications.length > 0
            contentItem: MaterialIcon {
                name: parent.ringing ? "notifications_active" : "notifications_none"
                color: parent.ringing ? AppTheme.accent : AppTheme.appBarForeground
            }
            onClicked: page.showNotifications()
        }
        AbstractButton {
            objectName: "homeAvatar"
            Accessible.name: AuthProvider.signedIn ? "Akun" : "Masuk"
            implicitWidth: 36
            implicitHeight: 36
            Layout.leftMargin: 4
            onClicked: {
                if (!AuthProvider.signedIn)
                    Navigator.pushNamed("/auth")
                else
                    page.showAccountDialog()
            }
            contentItem: Item {
                Rectangle {
                    visible: !AuthProvider.signedIn
                    anchors.fill: parent
                    radius: width / 2
                    color: AppTheme.accent
                    MaterialIcon { anchors.centerIn: parent; name: "person"; size: 22; color: AppTheme.onAccent }
                }
                ProfileAvatar {
                    visible: AuthProvider.signedIn
                    anchors.centerIn: parent
                    radius: 18
                    profilePhoto: page.user.profilePhoto
                    username: page.user.username !== undefined && page.user.username !== null
                              ? String(page.user.username) : ""
                }
            }
        }
    }

    footer: AdBannerWidget {}

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        DisclaimerCard {
            objectName: "disclaimerCard"
            portalUrl: home.portalUrl
            onPortalClicked: home.openPortal()
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.topMargin: 16
        }

        // The library: view buttons, chips and the list or the grid.
        ColumnLayout {
            visible: home.hasLaws
            spacing: 0
            Layout.fillWidth: true
            Layout.fillHeight: true

            RowLayout {
                spacing: 4
                Layout.fillWidth: true
                Layout.leftMargin: 8
                Layout.rightMargin: 16
                Layout.topMargin: 8
                Layout.bottomMargin: 4
                ToolButton {
                    objectName: "listViewButton"
                    Accessible.name: "Tampilan Daftar"
                    contentItem: MaterialIcon {
                        name: "view_list"
                        color: home.isGridView ? AppTheme.onSurfaceVariant : AppTheme.primary
                    }
                    onClicked: home.isGridView = false
                }
                ToolButton {
                    objectName: "gridViewButton"
                    Accessible.name: "Tampilan Grid"
                    contentItem: MaterialIcon {
                        name: "grid_view"
                        color: home.isGridView ? AppTheme.primary : AppTheme.onSurfaceVariant
                    }
                    onClicked: home.isGridView = true
                }
                ListView {
                    id: chips
                    objectName: "homeChips"
                    orientation: ListView.Horizontal
                    spacing: 8
                    clip: true
                    implicitHeight: 40
                    Layout.fillWidth: true
                    Layout.leftMargin: 8
                    boundsBehavior: Flickable.StopAtBounds
                    model: home.chipLabels
                    delegate: CategoryChip {
                        required property string modelData
                        objectName: "homeChip:" + modelData
                        anchors.verticalCenter: parent ? parent.verticalCenter : undefined
                        text: modelData
                        selected: modelData === home.selectedCategory
                        onClicked: home.selectCategory(modelData)
                    }
                }
            }

            Item {
                Layout.fillWidth: true
                Layout.fillHeight: true

                Label {
                    objectName: "noMatchText"
                    visible: home.filteredLaws.count === 0
                    anchors.centerIn: parent
                    text: "Tidak ada peraturan cocok."
                    textFormat: Text.PlainText
                    font.pixelSize: 15
                    color: AppTheme.onSurfaceVariant
                }

                ListView {
                    id: lawList
                    objectName: "homeLawList"
                    visible: !home.isGridView && home.filteredLaws.count > 0
                    anchors.fill: parent
                    clip: true
                    spacing: 10
                    topMargin: 8
                    bottomMargin: 16
                    model: home.isGridView ? null : home.filteredLaws
                    ScrollBar.vertical: ScrollBar {}
                    delegate: LawListRow {
                        width: lawList.width - 44
                        x: 16
                        onClicked: home.openLaw(index)
                    }
                }

                GridView {
                    id: lawGrid
                    objectName: "homeLawGrid"
                    visible: home.isGridView && home.filteredLaws.count > 0
                    // Two cards of at most 400 wide, centred on a wide window.
                    anchors.top: parent.top
                    anchors.bottom: parent.bottom
                    anchors.horizontalCenter: parent.horizontalCenter
                    anchors.horizontalCenterOffset: 6
                    width: Math.min(parent.width - 32, 2 * 400 + 12) + 12
                    clip: true
                    topMargin: 8
                    bottomMargin: 16
                    // Two columns 12 apart, each card 1.1 times as wide as high.
                    cellWidth: width / 2
                    cellHeight: (cellWidth - 12) / 1.1 + 12
                    model: home.isGridView ? home.filteredLaws : null
                    ScrollBar.vertical: ScrollBar {}
                    delegate: LawGridCard {
                        width: lawGrid.cellWidth - 12
                        height: lawGrid.cellHeight - 12
                        onClicked: home.openLaw(index)
                    }
                }
            }
        }

        // Nothing stored: why, and the way on.
        Item {
            visible: !home.hasLaws
            Layout.fillWidth: true
            Layout.fillHeight: true

            ColumnLayout {
                objectName: "emptyState"
                anchors.centerIn: parent
                width: Math.min(parent.width - 48, 520)
                spacing: 12

                MaterialIcon {
                    objectName: "emptyStateIcon"
                    name: home.emptyState.icon
                    size: 72
                    color: home.emptyState.kind === "folderRestricted" ? AppTheme.danger : AppTheme.hintText
                    Layout.alignment: Qt.AlignHCenter
                }
                Label {
                    objectName: "emptyStateHeading"
                    text: home.emptyState.heading
                    textFormat: Text.PlainText
                    font.pixelSize: 20
                    font.weight: Font.Bold
                    color: AppTheme.onSurface
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    Layout.fillWidth: true
                }
                Label {
                    objectName: "emptyStateText"
                    text: home.emptyState.text
                    textFormat: Text.PlainText
                    font.pixelSize: 14
                    lineHeight: 1.25
                    color: AppTheme.onSurfaceVariant
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    Layout.fillWidth: true
                }
                Button {
                    objectName: "emptyStateButton"
                    Accessible.name: home.emptyState.buttonText
                    readonly property bool restoring: home.emptyState.kind === "folderRestricted"
                    implicitHeight: 44
                    Layout.alignment: Qt.AlignHCenter
                    Layout.topMargin: 8
                    leftPadding: 20
                    rightPadding: 24
                    background: Rectangle {
                        radius: height / 2
                        color: parent.down ? Qt.darker(AppTheme.primary, 1.15)
                                           : parent.hovered ? Qt.lighter(AppTheme.primary, 1.08)
                                                            : AppTheme.primary
                        FocusRing { control: parent.parent; ringColor: AppTheme.onPrimary }
                    }
                    contentItem: RowLayout {
                        spacing: 8
                        MaterialIcon {
                            name: home.emptyState.buttonIcon
                            size: 20
                            color: AppTheme.onPrimary
                        }
                        Label {
                            text: home.emptyState.buttonText
                            textFormat: Text.PlainText
                            font.pixelSize: 14
                            font.weight: Font.Medium
                            color: AppTheme.onPrimary
                        }
                    }
                    onClicked: {
                        if (restoring)
                            home.useDefaultStorage()
                        else
                            Navigator.pushNamed("/pustaka")
                    }
                }
            }
        }
    }

    RequestNoticeDialogHost {
        id: noticeHost
    }

    HomeDrawer {
        id: homeDrawer
        // Only the visible home screen opens it with a swipe.
        interactive: page.visible
    }

    HomeDialogs {
        id: homeDialogs
    }
}
