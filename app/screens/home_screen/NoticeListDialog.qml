import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kavorind

// The request notices behind the bell, as they were when the dialog opened.
Dialog {
    id: dialog
    objectName: "noticeListDialog"
    readonly property alias dialogState: state

    Material.accent: AppTheme.accent
    modal: true
    Overlay.modal: ModalScrim {}
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    anchors.centerIn: parent
    width: Math.min(440, parent ? parent.width - 48 : 440)
    padding: 20

    NoticeListState {
        id: state
    }

    background: Rectangle {
        radius: 16
        color: AppTheme.surface
        border.color: AppTheme.outlineVariant
    }

    header: RowLayout {
        spacing: 8
        Item { width: 12; height: 1 }
        MaterialIcon {
            name: "notifications_active"
            size: 22
            color: AppTheme.accent
            Layout.topMargin: 20
        }
        Label {
            text: "Notifikasi"
            textFormat: Text.PlainText
            font.pixelSize: 17
            font.bold: true
            Layout.topMargin: 20
            Layout.fillWidth: true
        }
    }

    contentItem: Item {
        implicitHeight: state.notices.length === 0 ? empty.implicitHeight
                                                   : Math.min(300, list.contentHeight)
        Label {
            id: empty
            objectName: "noticeListEmpty"
            visible: state.notices.length === 0
            text: "Tidak ada notifikasi baru."
            textFormat: Text.PlainText
            color: AppTheme.hintText
        }
        ListView {
            id: list
            objectName: "noticeList"
            anchors.fill: parent
            clip: true
            spacing: 10
            model: state.notices
            ScrollBar.vertical: ScrollBar {}
            delegate: RowLayout {
                required property var modelData
                width: list.width
                spacing: 10
                MaterialIcon {
                    name: modelData.icon
                    size: 18
                    color: modelData.iconColor
                    Layout.alignment: Qt.AlignTop
                }
                Label {
                    text: modelData.message
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    Layout.fillWidth: true
                }
            }
        }
    }

    DialogEnterKey { popup: dialog; mainButton: closeButton }

    footer: DialogButtonBox {
        background: null
        Button {
            id: closeButton
            text: "Tutup"
            flat: true
            DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
        }
    }
}
