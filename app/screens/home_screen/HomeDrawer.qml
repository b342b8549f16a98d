import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kavorind

// The home screen's side drawer: the header with the guest or the signed-in user, the way to
// every other screen, the rating link, and the footer with the legal link. Each entry closes the
// drawer before it acts.
Drawer {
    Overlay.modal: ModalScrim {}
    id: drawer
    objectName: "homeDrawer"
    readonly property alias drawerState: state

    parent: Overlay.overlay
    width: Math.min(304, parent ? parent.width * 0.85 : 304)
    height: parent ? parent.height : 0
    edge: Qt.LeftEdge

    HomeDrawerState {
        id: state
    }

    function activate(entry) {
        drawer.close()
        if (entry.kind === "route")
            state.openRoute(entry.route)
        else if (entry.kind === "rating")
            state.openRating()
    }

    // Escape closes the drawer; Enter on an entry reached with Tab opens it.
    DialogEnterKey { popup: drawer }

    background: Rectangle {
        color: AppTheme.surface
    }

    contentItem: ColumnLayout {
        spacing: 0

        // Header, on the app bar's gradient with rounded lower corners.
        Item {
            objectName: "drawerHeader"
            Layout.fillWidth: true
            implicitHeight: 150
            // The diagonal gradient of the home app bar, its lower corners rounded.
            Canvas {
                anchors.fill: parent
                onWidthChanged: requestPaint()
                onHeightChanged: requestPaint()
                onPaint: {
                    const ctx = getContext("2d")
                    const r = 24
                    ctx.reset()
                    ctx.beginPath()
                    ctx.moveTo(0, 0)
                    ctx.lineTo(width, 0)
                    ctx.lineTo(width, height - r)
                    ctx.arcTo(width, height, width - r, height, r)
                    ctx.lineTo(r, height)
                    ctx.arcTo(0, height, 0, height - r, r)
                    ctx.closePath()
                    const g = ctx.createLinearGradient(0, 0, width, height)
                    g.addColorStop(0, AppTheme.gradientStart)
                    g.addColorStop(1, AppTheme.gradientEnd)
                    ctx.fillStyle = g
                    ctx.fill()
                }
            }

            RowLayout {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.margins: 20
                spacing: 14

                // The avatar in a thin translucent white ring with a soft shadow.
                Rectangle {
                    implicitWidth: 66
                    implicitHeight: 66
                    radius: 33
                    color: AppTheme.avatarRing
                    border.color: AppTheme.avatarRingOutline
                    Rectangle {
                        objectName: "drawerGuestAvatar"
                        visible: !state.signedIn
                        anchors.centerIn: parent
                        width: 60
                        height: 60
                        radius: 30
                        color: AppTheme.appBarForeground
                        MaterialIcon {
                            anchors.centerIn: parent
                            name: "person"
                            size: 34
                            color: AppTheme.accentDeep
                        }
                    }
                    ProfileAvatar {
                        objectName: "drawerUserAvatar"
                        visible: state.signedIn
                        anchors.centerIn: parent
                        radius: 30
                        profilePhoto: state.profilePhoto
                        username: state.username
                    }
                }

                ColumnLayout {
                    spacing: 4
                    Layout.fillWidth: true
                    Label {
                        objectName: "drawerTitle"
                        text: state.headerTitle
                        textFormat: Text.PlainText
                        color: AppTheme.appBarForeground
                        font.pixelSize: 17
                        font.bold: true
                        elide: Text.ElideRight
                        Layout.fillWidth: true
                    }
                    Label {
                        objectName: "drawerSubtitle"
                        text: state.headerSubtitle
                        textFormat: Text.PlainText
                        color: AppTheme.appBarForeground
                        opacity: 0.85
                        font.pixelSize: 12
                        maximumLineCount: 1
                        elide: Text.ElideRight
                        Layout.fillWidth: true
                    }
                }
            }
        }

        // The entries.
        ListView {
            id: entries
            objectName: "drawerEntries"
            Layout.fillWidth: true
            Layout.topMargin: 8
            implicitHeight: contentHeight
            interactive: false
            model: state.entries
            delegate: Loader {
                id: row
                required property var modelData
                width: entries.width
                sourceComponent: modelData.kind === "divider" ? divider : item
                Component {
                    id: divider
                    MenuSeparator {
                        leftPadding: 16
                        rightPadding: 16
                    }
                }
                Component {
                    id: item
                    ItemDelegate {
                        objectName: "drawerEntry:" + row.modelData.label
                        Accessible.name: row.modelData.label
                        height: 48
                        leftPadding: 20
                        contentItem: RowLayout {
                            spacing: 20
                            MaterialIcon {
                                name: row.modelData.icon
                                size: 22
                                color: row.modelData.kind === "rating" ? AppTheme.amber
                                                                       : AppTheme.onSurfaceVariant
                            }
                            Label {
                                text: row.modelData.label
                                textFormat: Text.PlainText
                                font.pixelSize: 14
                                color: AppTheme.onSurface
                                Layout.fillWidth: true
                            }
                        }
                        onClicked: drawer.activate(row.modelData)
                    }
                }
            }
        }

        Item {
            Layout.fillHeight: true
        }

        // The footer.
        ColumnLayout {
            spacing: 4
            Layout.alignment: Qt.AlignHCenter
            Layout.bottomMargin: 20
            Label {
                objectName: "drawerFooter"
                text: state.footerText
                textFormat: Text.PlainText
                font.pixelSize: 11
                color: AppTheme.hintText
                Layout.alignment: Qt.AlignHCenter
            }
            AbstractButton {
                objectName: "drawerLegalLink"
                Accessible.name: "Disclaimer & Sumber Resmi"
                Layout.alignment: Qt.AlignHCenter
                implicitWidth: link.implicitWidth
                implicitHeight: link.implicitHeight + 8
                contentItem: Label {
                    id: link
                    text: "Disclaimer & Sumber Resmi"
                    textFormat: Text.PlainText
                    font.pixelSize: 12
                    font.underline: true
                    color: AppTheme.primary
                    verticalAlignment: Text.AlignVCenter
                }
                onClicked: drawer.activate({ kind: "route", route: "/legal-terms" })
            }
        }
    }
}
