import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kavorind

// The account dialog behind the home app bar's avatar: the user (as when the dialog was built)
// and the profile, password, login-history and sign-out rows. Every row closes the dialog before
// it opens the next dialog or screen.
Dialog {
    id: dialog
    objectName: "accountDialog"
    readonly property alias dialogState: state
    signal changePasswordRequested()
    signal loginLogsRequested()

    Material.accent: AppTheme.accent
    modal: true
    Overlay.modal: ModalScrim {}
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    anchors.centerIn: parent
    width: Math.min(360, parent ? parent.width - 48 : 360)
    padding: 20

    AccountDialogState {
        id: state
    }

    background: Rectangle {
        radius: 16
        color: AppTheme.surface
        border.color: AppTheme.outlineVariant
    }

    header: Label {
        objectName: "accountDialogTitle"
        text: "Akun Anda"
        textFormat: Text.PlainText
        font.pixelSize: 18
        font.bold: true
        horizontalAlignment: Text.AlignHCenter
        topPadding: 20
    }

    contentItem: ColumnLayout {
        spacing: 6

        ProfileAvatar {
            Layout.alignment: Qt.AlignHCenter
            radius: 36
            profilePhoto: state.profilePhoto
            username: state.username
        }
        Label {
            objectName: "accountUsername"
            text: state.username
            textFormat: Text.PlainText
            font.pixelSize: 16
            font.bold: true
            horizontalAlignment: Text.AlignHCenter
            elide: Text.ElideRight
            Layout.fillWidth: true
            Layout.topMargin: 6
        }
        Label {
            objectName: "accountEmail"
            text: state.email
            textFormat: Text.PlainText
            font.pixelSize: 13
            color: AppTheme.hintText
            horizontalAlignment: Text.AlignHCenter
            elide: Text.ElideRight
            Layout.fillWidth: true
            Layout.bottomMargin: 8
        }

        Repeater {
            model: [
                { key: "edit", label: "Edit Profil", icon: "edit" },
                { key: "password", label: "Ubah Password", icon: "lock" },
                { key: "history", label: "Riwayat Login", icon: "history" },
                { key: "logout", label: "Logout", icon: "logout" }
            ]
            delegate: ColumnLayout {
                id: entry
                required property var modelData
                required property int index
                spacing: 0
                Layout.fillWidth: true
                MenuSeparator {
                    visible: entry.index > 0
                    padding: 0
                    Layout.fillWidth: true
                }
                ItemDelegate {
                    objectName: "accountRow:" + entry.modelData.key
                    Accessible.name: entry.modelData.label
                    readonly property bool danger: entry.modelData.key === "logout"
                    Layout.fillWidth: true
                    implicitHeight: 44
                    leftPadding: 8
                    rightPadding: 4
                    contentItem: RowLayout {
                        spacing: 14
                        MaterialIcon {
                            name: entry.modelData.icon
                            size: 20
                            color: parent.parent.danger ? AppTheme.danger : AppTheme.onSurfaceVariant
                        }
                        Label {
                            text: entry.modelData.label
                            textFormat: Text.PlainText
                            font.pixelSize: 14
                            font.bold: parent.parent.danger
                            color: parent.parent.danger ? AppTheme.danger : AppTheme.onSurface
                            Layout.fillWidth: true
                        }
                        MaterialIcon {
                            visible: !parent.parent.danger
                            name: "chevron_right"
                            size: 20
                            color: AppTheme.onSurfaceVariant
                        }
                    }
                    onClicked: dialog.activate(entry.modelData.key)
                }
            }
        }
    }

    // Enter is its "Tutup"; on a row reached with Tab, that row.
    DialogEnterKey { popup: dialog; mainButton: closeButton }

    footer: DialogButtonBox {
        background: null
        Button {
            id: closeButton
            objectName: "accountDialogClose"
            text: "Tutup"
            flat: true
            DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
        }
    }

    function activate(key) {
        if (key === "logout") {
            state.logout()
            dialog.close()
            return
        }
        dialog.close()
        if (key === "edit")
            state.editProfile()
        else if (key === "password")
            dialog.changePasswordRequested()
        else if (key === "history")
            dialog.loginLogsRequested()
    }
}
