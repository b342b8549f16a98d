import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kavorind

// The login history: a spinner while the read runs, then the entries in the order received (or
// "Belum ada log login."), or the error of a read that failed.
Dialog {
    id: dialog
    objectName: "loginHistoryDialog"
    readonly property alias dialogState: state
    readonly property bool loading: state.status === LoginHistoryState.Loading
    readonly property bool failed: state.status === LoginHistoryState.Failed

    Material.accent: AppTheme.accent
    modal: true
    Overlay.modal: ModalScrim {}
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    anchors.centerIn: parent
    width: loading ? 160 : Math.min(440, parent ? parent.width - 48 : 440)
    padding: 20

    LoginHistoryState {
        id: state
        Component.onCompleted: start()
    }

    background: Rectangle {
        radius: 16
        color: AppTheme.surface
        border.color: AppTheme.outlineVariant
    }

    header: RowLayout {
        visible: !dialog.loading
        spacing: 8
        Item { width: 12; height: 1 }
        MaterialIcon {
            visible: !dialog.failed
            name: "history"
            size: 22
            color: AppTheme.accent
            Layout.topMargin: 20
        }
        Label {
            objectName: "loginHistoryTitle"
            text: dialog.failed ? "Riwayat Login" : "Riwayat Login Anda"
            textFormat: Text.PlainText
            font.pixelSize: 17
            font.bold: true
            Layout.topMargin: 20
            Layout.fillWidth: true
        }
    }

    contentItem: Item {
        implicitHeight: dialog.loading ? 80 : dialog.failed ? error.implicitHeight
                                                             : Math.min(300, body.implicitHeight)

        BusyIndicator {
            visible: dialog.loading
            running: visible
            anchors.centerIn: parent
        }

        Label {
            id: error
            objectName: "loginHistoryError"
            visible: dialog.failed
            width: parent.width
            text: state.errorText
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
        }

        Item {
            id: body
            visible: !dialog.loading && !dialog.failed
            anchors.fill: parent
            implicitHeight: list.count === 0 ? empty.implicitHeight : list.contentHeight

            Label {
                id: empty
                objectName: "loginHistoryEmpty"
                visible: list.count === 0
                text: "Belum ada log login."
                textFormat: Text.PlainText
                color: AppTheme.hintText
            }
            ListView {
                id: list
                objectName: "loginHistoryList"
                anchors.fill: parent
                clip: true
                model: state.entries
                ScrollBar.vertical: ScrollBar {}
                delegate: RowLayout {
                    required property var modelData
                    width: list.width
                    spacing: 12
                    MaterialIcon { name: "devices"; size: 22; color: AppTheme.onSurfaceVariant }
                    ColumnLayout {
                        spacing: 2
                        Layout.fillWidth: true
                        Layout.topMargin: 6
                        Layout.bottomMargin: 6
                        Label {
                            text: modelData.device
                            textFormat: Text.PlainText
                            font.bold: true
                            wrapMode: Text.Wrap
                            Layout.fillWidth: true
                        }
                        Label {
                            text: "Waktu: " + modelData.time
                            textFormat: Text.PlainText
                            font.pixelSize: 12
                            color: AppTheme.onSurfaceVariant
                            Layout.fillWidth: true
                        }
                    }
                }
            }
        }
    }

    DialogEnterKey { popup: dialog; mainButton: closeButton }

    footer: DialogButtonBox {
        background: null
        visible: !dialog.loading
        Button {
            id: closeButton
            text: "Tutup"
            flat: true
            DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
        }
    }
}
