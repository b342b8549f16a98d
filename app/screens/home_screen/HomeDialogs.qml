import QtQuick
import QtQuick.Controls
import Kavorind

// The dialogs that open over the home screen: the account dialog, the password change, the login
// history and the notice list. Each is built anew when it opens and destroyed when it closes.
Item {
    id: host

    function openDialog(component) {
        const dialog = component.createObject(Overlay.overlay)
        dialog.open()
        return dialog
    }
    function showAccountDialog() { return openDialog(accountDialog) }
    function showChangePasswordDialog() { return openDialog(changePasswordDialog) }
    function showLoginLogs() { return openDialog(loginHistoryDialog) }
    function showNotifications() { return openDialog(noticeListDialog) }

    Component {
        id: accountDialog
        AccountDialog {
            onChangePasswordRequested: host.showChangePasswordDialog()
            onLoginLogsRequested: host.showLoginLogs()
            onClosed: destroy()
        }
    }
    Component {
        id: changePasswordDialog
        ChangePasswordDialog {
            onClosed: destroy()
        }
    }
    Component {
        id: loginHistoryDialog
        LoginHistoryDialog {
            onClosed: destroy()
        }
    }
    Component {
        id: noticeListDialog
        NoticeListDialog {
            onClosed: destroy()
        }
    }
}
