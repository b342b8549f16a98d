import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kavorind

// Reports to the operator: the form and the history of the reports sent, for a signed-in user;
// a prompt to sign in otherwise.
Page {
    id: page
    objectName: "reportsScreen"
    readonly property alias screenState: reports

    ReportsScreenState {
        id: reports
        objectName: "reportsState"
    }

    header: Column {
        GradientAppBar {
            width: page.width
            showBack: Navigator.depth > 1
            Label {
                text: "Hubungi Kami"
                textFormat: Text.PlainText
                color: AppTheme.appBarForeground
                font.pixelSize: 20
                font.weight: Font.DemiBold
                Layout.fillWidth: true
            }
        }
        TabBar {
            id: tabs
            objectName: "reportsTabs"
            visible: reports.signedIn
            width: page.width
            currentIndex: reports.currentTab
            onCurrentIndexChanged: reports.currentTab = currentIndex
            Material.accent: AppTheme.appBarForeground
            background: Rectangle { color: AppTheme.gradientTabBar }
            Repeater {
                model: [{ text: "Kirim Laporan", icon: "send" },
                        { text: "Riwayat Pengaduan", icon: "history" }]
                TabButton {
                    required property var modelData
                    required property int index
                    objectName: "reportsTab:" + index
                    Accessible.name: modelData.text
                    contentItem: RowLayout {
                        spacing: 6
                        opacity: tabs.currentIndex === index ? 1 : 0.6
                        Item { Layout.fillWidth: true }
                        MaterialIcon { name: modelData.icon; size: 18; color: AppTheme.appBarForeground }
                        Label {
                            text: modelData.text
                            textFormat: Text.PlainText
                            color: AppTheme.appBarForeground
                        }
                        Item { Layout.fillWidth: true }
                    }
                }
            }
        }
    }

    // Signed out: the prompt to sign in.
    ColumnLayout {
        objectName: "reportsGuest"
        visible: !reports.signedIn
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 420)
        spacing: 12
        MaterialIcon {
            name: "no_accounts"
            size: 80
            color: AppTheme.hintText
            Layout.alignment: Qt.AlignHCenter
        }
        Label {
            text: "Akses Terbatas"
            textFormat: Text.PlainText
            font.pixelSize: 18
            font.bold: true
            Layout.alignment: Qt.AlignHCenter
        }
        Label {
            text: "Anda harus masuk (login) ke dalam akun terlebih dahulu untuk mengirim laporan atau masukan dan melacak status penyelesaiannya."
            textFormat: Text.PlainText
            color: AppTheme.mutedText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            Layout.fillWidth: true
        }
        Button {
            objectName: "reportsSignIn"
            Accessible.name: "Masuk Sekarang"
            Layout.alignment: Qt.AlignHCenter
            Material.background: AppTheme.seed
            Material.foreground: AppTheme.onAccent
            contentItem: RowLayout {
                spacing: 8
                MaterialIcon { name: "login"; size: 18; color: AppTheme.onAccent }
                Label { text: "Masuk Sekarang"; textFormat: Text.PlainText; color: AppTheme.onAccent }
            }
            onClicked: Navigator.pushNamed("/auth")
        }
    }

    SwipeView {
        id: swipe
        objectName: "reportsTabsView"
        visible: reports.signedIn
        anchors.fill: parent
        clip: true
        currentIndex: reports.currentTab
        onCurrentIndexChanged: reports.currentTab = currentIndex

        // The form.
        Flickable {
            contentHeight: form.implicitHeight + 32
            clip: true
            ScrollBar.vertical: ScrollBar {}
            ColumnLayout {
                id: form
                x: 16
                y: 16
                width: swipe.width - 32
                spacing: 8

                Label {
                    text: "Pilih Kategori Laporan"
                    textFormat: Text.PlainText
                    font.bold: true
                }
                ComboBox {
                    id: category
                    objectName: "reportsCategory"
                    Layout.fillWidth: true
                    model: reports.categoryChoices
                    textRole: "label"
                    valueRole: "value"
                    currentIndex: indexOfValue(reports.category)
                    onActivated: reports.category = currentValue
                    // The labels are shown as written: "&" in "Kritik & Masukan" is no shortcut.
                    delegate: ItemDelegate {
                        required property var modelData
                        required property int index
                        objectName: "reportsCategoryChoice:" + index
                        Accessible.name: modelData.label
                        width: ListView.view.width
                        highlighted: category.highlightedIndex === index
                        contentItem: Label {
                            text: modelData.label
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            verticalAlignment: Text.AlignVCenter
                        }
                    }
                }
                Label {
                    text: "Subjek / Judul Laporan"
                    textFormat: Text.PlainText
                    font.bold: true
                    Layout.topMargin: 8
                }
                TextField {
                    objectName: "reportsTitle"
                    Layout.fillWidth: true
                    placeholderText: "Contoh: Masalah unduh PDF UUD 1945"
                    text: reports.title
                    onTextEdited: reports.title = text
                }
                Label {
                    objectName: "reportsTitleError"
                    visible: text.length > 0
                    text: reports.titleError
                    textFormat: Text.PlainText
                    color: AppTheme.error
                    font.pixelSize: 12
                }
                Label {
                    text: "Deskripsi Laporan secara Detail"
                    textFormat: Text.PlainText
                    font.bold: true
                    Layout.topMargin: 8
                }
                TextArea {
                    objectName: "reportsDescription"
                    Layout.fillWidth: true
                    Layout.preferredHeight: Math.max(implicitHeight, font.pixelSize * 1.5 * 8 + 24)
                    wrapMode: TextEdit.Wrap
                    placeholderText: "Tuliskan secara jelas masalah yang dihadapi atau masukan konstruktif Anda..."
                    text: reports.description
                    onTextChanged: {
                        if (text !== reports.description)
                            reports.description = text
                    }
                }
                Label {
                    objectName: "reportsDescriptionError"
                    visible: text.length > 0
                    text: reports.descriptionError
                    textFormat: Text.PlainText
                    color: AppTheme.error
                    font.pixelSize: 12
                }
                Button {
                    objectName: "reportsSend"
                    Accessible.name: "Kirim Laporan"
                    Layout.fillWidth: true
                    Layout.preferredHeight: 48
                    Layout.topMargin: 8
                    enabled: !reports.isSubmitting
                    Material.background: AppTheme.seed
                    Material.foreground: AppTheme.onAccent
                    contentItem: Item {
                        implicitHeight: 24
                        BusyIndicator {
                            anchors.centerIn: parent
                            width: 24
                            height: 24
                            visible: reports.isSubmitting
                            running: visible
                            Material.accent: AppTheme.onAccent
                        }
                        Label {
                            anchors.centerIn: parent
                            visible: !reports.isSubmitting
                            text: "Kirim Laporan"
                            textFormat: Text.PlainText
                            color: AppTheme.onAccent
                            font.bold: true
                        }
                    }
                    onClicked: reports.submit()
                }
            }
        }

        // The history.
        Item {
            Column {
                objectName: "reportsHistoryShimmer"
                visible: reports.isHistoryLoading
                anchors.fill: parent
                anchors.margins: 16
                spacing: 10
                Repeater {
                    model: 3
                    ShimmerCard { width: parent.width; height: 80; compact: true }
                }
            }
            ColumnLayout {
                objectName: "reportsHistoryEmpty"
                visible: !reports.isHistoryLoading && reports.reportCards.length === 0
                anchors.centerIn: parent
                spacing: 8
                MaterialIcon {
                    name: "history"
                    size: 80
                    color: AppTheme.faintIcon
                    Layout.alignment: Qt.AlignHCenter
                }
                Label {
                    text: "Belum ada riwayat laporan"
                    textFormat: Text.PlainText
                    font.pixelSize: 15
                    font.bold: true
                    color: AppTheme.hintText
                    Layout.alignment: Qt.AlignHCenter
                }
            }
            ListView {
                id: history
                objectName: "reportsHistory"
                visible: !reports.isHistoryLoading && reports.reportCards.length > 0
                anchors.fill: parent
                clip: true
                spacing: 10
                topMargin: 16
                bottomMargin: 16
                model: reports.reportCards
                ScrollBar.vertical: ScrollBar {}
                // Pulling the list down past its top loads it again.
                onDragEnded: {
                    if (contentY - originY < -80)
                        reports.refreshHistory()
                }
                delegate: ReportCard {
                    required property var modelData
                    required property int index
                    objectName: "reportCard:" + index
                    card: modelData
                    x: 16
                    width: history.width - 32
                }
            }
        }
    }
}
