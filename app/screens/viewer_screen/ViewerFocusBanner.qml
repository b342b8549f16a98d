import QtQuick
import QtQuick.Controls
import Kavorind

// The focus banner at the top of the node and explanation focus: "Mode Fokus Aktif", the focused
// node's number and title, and "Tampilkan Semua", which goes back to the whole document keeping
// the list's offset. A focus that matched no node draws nothing.
Item {
    id: bannerView
    property Item page
    property var banner: ({present: false, line: ""})
    readonly property color accent: AppTheme.focusAccent

    implicitHeight: banner.present ? box.height + 32 : 0

    Rectangle {
        id: box
        objectName: "focusBanner"
        visible: bannerView.banner.present
        y: 16
        width: bannerView.width
        height: line.implicitHeight + 24
        radius: 8
        color: AppTheme.focusContainer
        border.width: 1
        border.color: AppTheme.focusOutline

        Row {
            id: line
            x: 16
            width: parent.width - 32
            anchors.verticalCenter: parent.verticalCenter
            spacing: 0

            MaterialIcon {
                id: icon
                name: "filter_list"
                size: 20
                color: bannerView.accent
                anchors.verticalCenter: parent.verticalCenter
            }
            Item { width: 12; height: 1 }
            Column {
                width: line.width - icon.width - 12 - 8 - button.width
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2
                Text {
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                    text: "Mode Fokus Aktif"
                    textFormat: Text.PlainText
                    font.pixelSize: 10
                    font.bold: true
                    font.letterSpacing: 0.5
                    color: AppTheme.focusLabel
                }
                Text {
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                    objectName: "focusBannerLine"
                    width: parent.width
                    text: bannerView.banner.line
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.pixelSize: 14
                    font.bold: true
                    color: bannerView.page.textColor
                }
            }
            Item { width: 8; height: 1 }
            Button {
                id: button
                objectName: "focusBannerShowAll"
                Accessible.name: "Tampilkan Semua"
                flat: true
                anchors.verticalCenter: parent.verticalCenter
                leftPadding: 8
                rightPadding: 8
                contentItem: Row {
                    spacing: 4
                    MaterialIcon {
                        name: "close"
                        size: 16
                        color: bannerView.accent
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    Text {
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                        text: "Tampilkan Semua"
                        textFormat: Text.PlainText
                        font.pixelSize: 11
                        font.bold: true
                        color: bannerView.accent
                        anchors.verticalCenter: parent.verticalCenter
                    }
                }
                onClicked: bannerView.page.screenState.showWholeDocument()
            }
        }
    }
}
