import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kavorind

// A request for a regulation that the catalogue lacks: its title and an optional note, for a
// signed-in user; a prompt to sign in otherwise.
Page {
    id: page
    objectName: "requestScreen"
    readonly property alias screenState: request
    readonly property alias sentDialog: sentDialog

    RequestScreenState {
        id: request
        objectName: "requestState"
        onSent: sentDialog.open()
    }

    header: GradientAppBar {
        showBack: Navigator.depth > 1
        Label {
            text: "Request Peraturan Baru"
            textFormat: Text.PlainText
            color: AppTheme.appBarForeground
            font.pixelSize: 20
            font.bold: true
            Layout.fillWidth: true
        }
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        contentHeight: column.implicitHeight + 40
        clip: true
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            x: 20
            y: 20
            width: scroller.width - 40
            spacing: 12

            Rectangle {
                radius: 12
                color: AppTheme.noticeContainer
                implicitHeight: info.implicitHeight + 24
                Layout.fillWidth: true
                RowLayout {
                    id: info
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    anchors.margins: 12
                    spacing: 12
                    MaterialIcon { name: "info_outline"; color: AppTheme.noticeIcon; Layout.alignment: Qt.AlignTop }
                    Label {
                        text: "Silakan ajukan judul peraturan perundang-undangan yang Anda butuhkan tetapi belum terdaftar dalam aplikasi. Tim kami akan segera meninjau dan mengunggahnya."
                        textFormat: Text.PlainText
                        color: AppTheme.onNoticeContainer
                        wrapMode: Text.Wrap
                        Layout.fillWidth: true
                    }
                }
            }

            // Signed out: the prompt to sign in.
            ColumnLayout {
                objectName: "requestGuest"
                visible: !request.signedIn
                spacing: 12
                Layout.fillWidth: true
                Layout.topMargin: 24
                MaterialIcon {
                    name: "lock"
                    size: 64
                    color: AppTheme.hintText
                    Layout.alignment: Qt.AlignHCenter
                }
                Label {
                    text: "Login Diperlukan"
                    textFormat: Text.PlainText
                    font.pixelSize: 16
                    font.bold: true
                    Layout.alignment: Qt.AlignHCenter
                }
                Label {
                    text: "Anda perlu masuk ke akun terlebih dahulu agar dapat mengajukan permohonan peraturan baru dan menerima status progress notifikasinya."
                    textFormat: Text.PlainText
                    color: AppTheme.mutedText
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignHCenter
                    Layout.fillWidth: true
                }
                Button {
                    objectName: "requestSignIn"
                    text: "Login Sekarang"
                    Layout.alignment: Qt.AlignHCenter
                    Material.background: AppTheme.purple
                    Material.foreground: AppTheme.onAccent
                    onClicked: Navigator.pushNamed("/auth")
                }
            }

            // Signed in: the form.
            ColumnLayout {
                objectName: "requestForm"
                visible: request.signedIn
                spacing: 8
                Layout.fillWidth: true

                Label {
                    text: "Judul / Nama Peraturan"
                    textFormat: Text.PlainText
                    font.pixelSize: 14
                    font.bold: true
                }
                TextField {
                    id: titleField
                    objectName: "requestTitle"
                    Layout.fillWidth: true
                    Material.accent: AppTheme.purple
                    topPadding: 12
                    bottomPadding: 12
                    leftPadding: 12
                    rightPadding: 12
                    background: OutlinedFieldBox {
                        field: titleField
                        failed: request.titleError.length > 0
                        focusColor: AppTheme.purple
                    }
                    placeholderText: "Contoh: UU Nomor 1 Tahun 2024 tentang Informasi dan Transaksi Elektronik"
                    text: request.title
                    onTextEdited: request.title = text
                }
                Label {
                    objectName: "requestTitleError"
                    visible: text.length > 0
                    text: request.titleError
                    textFormat: Text.PlainText
                    color: AppTheme.error
                    font.pixelSize: 12
                }
                Label {
                    text: "Keterangan Tambahan (Opsional)"
                    textFormat: Text.PlainText
                    font.pixelSize: 14
                    font.bold: true
                    Layout.topMargin: 8
                }
                TextArea {
                    id: detailsField
                    objectName: "requestDetails"
                    Layout.fillWidth: true
                    Layout.preferredHeight: Math.max(implicitHeight, font.pixelSize * 1.5 * 5 + 24)
                    Material.accent: AppTheme.purple
                    padding: 12
                    background: OutlinedFieldBox { field: detailsField; focusColor: AppTheme.purple }
                    wrapMode: TextEdit.Wrap
                    placeholderText: "Tuliskan detail tambahan (misal: \"Dibutuhkan bab penjelasan lengkap\" atau link referensi regulasi jika ada...)"
                    text: request.details
                    onTextChanged: {
                        if (text !== request.details)
                            request.details = text
                    }
                }
                Button {
                    objectName: "requestSend"
                    Accessible.name: "Kirim Permohonan"
                    Layout.fillWidth: true
                    Layout.preferredHeight: 48
                    Layout.topMargin: 8
                    enabled: !request.isSubmitting
                    Material.background: AppTheme.purple
                    Material.foreground: AppTheme.onAccent
                    contentItem: Item {
                        implicitHeight: 24
                        BusyIndicator {
                            anchors.centerIn: parent
                            width: 24
                            height: 24
                            visible: request.isSubmitting
                            running: visible
                            Material.accent: AppTheme.onAccent
                        }
                        Label {
                            anchors.centerIn: parent
                            visible: !request.isSubmitting
                            text: "Kirim Permohonan"
                            textFormat: Text.PlainText
                            color: AppTheme.onAccent
                            font.pixelSize: 15
                            font.bold: true
                        }
                    }
                    onClicked: request.submit()
                }
            }
        }
    }

    // The request was accepted: "OK" closes the dialog and then the screen; a tap outside closes
    // only the dialog.
    Dialog {
        id: sentDialog
        objectName: "requestSentDialog"
        anchors.centerIn: parent
        width: Math.min(page.width - 48, 400)
        modal: true
        Overlay.modal: ModalScrim {}
        closePolicy: Popup.CloseOnPressOutside | Popup.CloseOnEscape
        header: RowLayout {
            spacing: 8
            MaterialIcon {
                name: "check_circle"
                color: AppTheme.successIcon
                Layout.leftMargin: 24
                Layout.topMargin: 20
            }
            Label {
                text: "Terkirim"
                textFormat: Text.PlainText
                font.bold: true
                font.pixelSize: 18
                Layout.topMargin: 20
                Layout.fillWidth: true
            }
        }
        contentItem: Label {
            text: "Permohonan regulasi baru Anda telah berhasil dikirim ke Admin. Kami akan segera memproses dan mengabari Anda melalui notifikasi aplikasi jika sudah siap."
            textFormat: Text.PlainText
            font.pixelSize: 13
            wrapMode: Text.Wrap
        }
        DialogEnterKey { popup: sentDialog; mainButton: sentOk }

        footer: DialogButtonBox {
            Button {
                id: sentOk
                objectName: "requestSentOk"
                text: "OK"
                flat: true
                DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
            }
        }
        onAccepted: Navigator.pop()
    }
}
