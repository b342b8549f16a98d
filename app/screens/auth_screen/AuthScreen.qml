import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kavorind

// Sign-in and registration on one form. It always opens in sign-in mode; the mode link below the
// main button switches to registration and back.
Page {
    id: page
    objectName: "authScreen"
    readonly property alias screenState: form

    AuthScreenState {
        id: form
        objectName: "authState"
        onForcedLoginConfirmationRequested: text => {
            forcedLoginDialog.contentText = text
            forcedLoginDialog.open()
        }
        onForgotPasswordRequested: {
            const dialog = forgotPasswordComponent.createObject(page)
            dialog.open()
        }
        onTempPasswordRequested: tempPassword => {
            const dialog = tempPasswordComponent.createObject(page, { tempPassword: tempPassword })
            dialog.open()
        }
    }

    header: AppBar {
        title: form.isRegisterMode ? "Daftar Akun Baru" : "Login"
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        contentWidth: width
        contentHeight: Math.max(height, card.implicitHeight + 48)
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {}

        Rectangle {
            id: card
            objectName: "authCard"
            width: Math.min(440, scroller.width - 32)
            implicitHeight: column.implicitHeight + 48
            anchors.horizontalCenter: parent.horizontalCenter
            y: Math.max(24, (scroller.height - implicitHeight) / 2)
            radius: 20
            color: AppTheme.surface
            border.color: AppTheme.outlineVariant

            ColumnLayout {
                id: column
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.margins: 24
                spacing: 14

                Rectangle {
                    Layout.alignment: Qt.AlignHCenter
                    implicitWidth: 72
                    implicitHeight: 72
                    radius: 36
                    color: AppTheme.primaryContainer
                    MaterialIcon {
                        anchors.centerIn: parent
                        name: "gavel"
                        size: 36
                        color: AppTheme.primary
                    }
                }
                Label {
                    objectName: "authHeading"
                    text: form.isRegisterMode ? "Daftar Kavorind" : "Login Kavorind"
                    textFormat: Text.PlainText
                    font.pixelSize: 24
                    font.weight: Font.Black
                    horizontalAlignment: Text.AlignHCenter
                    Layout.fillWidth: true
                }
                Label {
                    text: form.isRegisterMode
                          ? "Daftar untuk mengunduh peraturan dan membacanya secara offline"
                          : "Masuk untuk mengakses perpustakaan Pustaka"
                    textFormat: Text.PlainText
                    font.pointSize: 12.5 * 0.75 // 12.5 logical pixels (pixelSize takes whole numbers)
                    color: AppTheme.onSurfaceVariant
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignHCenter
                    Layout.fillWidth: true
                    Layout.bottomMargin: 6
                }

                AuthTextField {
                    objectName: "fullNameField"
                    visible: form.isRegisterMode
                    label: "Nama Lengkap"
                    icon: "badge"
                    error: form.fullNameError
                    text: form.fullName
                    onTextEdited: text => { if (text !== form.fullName) form.fullName = text }
                    Layout.fillWidth: true
                }
                AuthTextField {
                    objectName: "usernameField"
                    visible: form.isRegisterMode
                    label: "Username"
                    icon: "person"
                    error: form.usernameError
                    text: form.username
                    onTextEdited: text => { if (text !== form.username) form.username = text }
                    Layout.fillWidth: true
                }
                AuthTextField {
                    objectName: "companyField"
                    visible: form.isRegisterMode
                    label: "Perusahaan / Institusi"
                    icon: "business"
                    error: form.companyError
                    text: form.company
                    onTextEdited: text => { if (text !== form.company) form.company = text }
                    Layout.fillWidth: true
                }
                AuthTextField {
                    objectName: "phoneField"
                    visible: form.isRegisterMode
                    label: "Nomor HP / WhatsApp"
                    icon: "phone"
                    error: form.phoneError
                    text: form.phone
                    input.inputMethodHints: Qt.ImhDialableCharactersOnly
                    onTextEdited: text => { if (text !== form.phone) form.phone = text }
                    Layout.fillWidth: true
                }
                AuthTextField {
                    objectName: "identifierField"
                    label: form.isRegisterMode ? "Alamat Email" : "Username / Email"
                    icon: "email"
                    error: form.identifierError
                    text: form.identifier
                    onTextEdited: text => { if (text !== form.identifier) form.identifier = text }
                    Layout.fillWidth: true
                }
                AuthTextField {
                    objectName: "passwordField"
                    label: "Password"
                    icon: "lock"
                    passwordField: true
                    obscured: form.obscurePassword
                    error: form.passwordError
                    text: form.password
                    onTextEdited: text => { if (text !== form.password) form.password = text }
                    onObscureToggled: form.togglePasswordVisibility()
                    input.onAccepted: form.startSubmit()
                    Layout.fillWidth: true
                }

                RowLayout {
                    visible: !form.isRegisterMode
                    Layout.fillWidth: true
                    spacing: 0
                    CheckBox {
                        objectName: "rememberMeBox"
                        Accessible.name: "Ingat Saya"
                        checked: form.rememberMe
                        leftPadding: 0
                        onToggled: form.rememberMe = checked
                    }
                    Label {
                        objectName: "rememberMeLabel"
                        Accessible.role: Accessible.CheckBox
                        Accessible.onPressAction: form.toggleRememberMe()
                        text: "Ingat Saya"
                        textFormat: Text.PlainText
                        font.pixelSize: 13
                        TapHandler { onTapped: form.toggleRememberMe() }
                    }
                    Item { Layout.fillWidth: true }
                    Button {
                        objectName: "forgotPasswordLink"
                        flat: true
                        enabled: !form.isLoading
                        text: "Lupa Password?"
                        font.capitalization: Font.MixedCase
                        font.pixelSize: 13
                        Material.foreground: AppTheme.primary
                        onClicked: form.showForgotPasswordDialog()
                    }
                }

                Button {
                    id: submitButton
                    objectName: "submitButton"
                    Accessible.name: submitLabel.text
                    Layout.fillWidth: true
                    Layout.topMargin: 6
                    highlighted: true
                    Material.accent: AppTheme.filledButton
                    enabled: !form.isLoading
                    font.bold: true
                    implicitHeight: 52
                    contentItem: Item {
                        implicitHeight: submitLabel.implicitHeight
                        implicitWidth: submitLabel.implicitWidth
                        Label {
                            id: submitLabel
                            anchors.centerIn: parent
                            visible: !form.isLoading
                            text: form.isRegisterMode ? "DAFTAR" : "MASUK"
                            color: AppTheme.onFilledButton
                            font: submitButton.font
                        }
                        BusyIndicator {
                            objectName: "submitSpinner"
                            anchors.centerIn: parent
                            visible: form.isLoading
                            running: visible
                            implicitWidth: 22
                            implicitHeight: 22
                            Material.accent: AppTheme.onAccent
                        }
                    }
                    onClicked: form.startSubmit()
                }

                Button {
                    objectName: "modeLink"
                    flat: true
                    Layout.alignment: Qt.AlignHCenter
                    enabled: !form.isLoading
                    text: form.isRegisterMode ? "Sudah punya akun? Login di sini"
                                              : "Belum punya akun? Daftar di sini"
                    font.capitalization: Font.MixedCase
                    Material.foreground: AppTheme.primary
                    onClicked: form.toggleMode()
                }
            }
        }
    }

    ForcedLoginDialog {
        id: forcedLoginDialog
        parent: Overlay.overlay
        onAnswered: yes => form.answerForcedLogin(yes)
    }

    Component {
        id: forgotPasswordComponent
        ForgotPasswordDialog {
            parent: Overlay.overlay
            onTempPasswordReceived: tempPassword => form.showTempPasswordDialog(tempPassword)
        }
    }

    Component {
        id: tempPasswordComponent
        TempPasswordDialog {
            parent: Overlay.overlay
        }
    }
}
