import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Dialogs
import QtQuick.Layouts
import Kavorind

// Profile editing: the photo (picked from a file, or removed), the full name, the user name and
// the e-mail address. "SIMPAN PERUBAHAN" sends only what changed and closes the screen after a
// successful update; leaving without saving discards every change.
Page {
    id: page
    objectName: "editProfileScreen"
    readonly property alias screenState: profile
    Material.accent: AppTheme.primary

    EditProfileScreenState {
        id: profile
        objectName: "editProfileState"
        onCloseRequested: Navigator.pop()
    }

    header: AppBar {
        title: "Edit Profil"
    }

    // The image chooser; a cancelled choice changes nothing.
    FileDialog {
        id: imageChooser
        objectName: "imageChooser"
        title: "Pilih Galeri"
        fileMode: FileDialog.OpenFile
        nameFilters: ["Images (*.jpg *.jpeg *.png *.bmp *.webp *.gif *.tif *.tiff *.apng)"]
        onAccepted: profile.usePickedFile(selectedFile)
    }
    function pickImage() { imageChooser.open() }

    Flickable {
        anchors.fill: parent
        contentHeight: column.implicitHeight + 48
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            width: Math.min(parent.width - 48, 520)
            x: (parent.width - width) / 2
            y: 24
            spacing: 12

            Item {
                implicitWidth: 120
                implicitHeight: 120
                Layout.alignment: Qt.AlignHCenter
                ProfileAvatar {
                    objectName: "editProfileAvatar"
                    anchors.centerIn: parent
                    radius: 60
                    profilePhoto: profile.profilePhoto
                    username: profile.avatarName
                }
                RoundButton {
                    objectName: "cameraButton"
                    Accessible.name: "Ganti Foto Profil"
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    width: 40
                    height: 40
                    padding: 0
                    Material.background: AppTheme.primary
                    contentItem: MaterialIcon {
                        name: "photo_camera"
                        size: 20
                        color: AppTheme.onPrimary
                    }
                    onClicked: page.pickImage()
                }
            }

            RowLayout {
                Layout.alignment: Qt.AlignHCenter
                spacing: 8
                Button {
                    objectName: "pickGalleryButton"
                    Accessible.name: "Pilih Galeri"
                    flat: true
                    contentItem: RowLayout {
                        spacing: 6
                        MaterialIcon { name: "image"; size: 20; color: AppTheme.primary }
                        Label {
                            text: "Pilih Galeri"
                            textFormat: Text.PlainText
                            color: AppTheme.primary
                        }
                    }
                    onClicked: page.pickImage()
                }
                Button {
                    objectName: "removePhotoButton"
                    Accessible.name: "Hapus Foto"
                    visible: profile.hasPhoto
                    flat: true
                    contentItem: RowLayout {
                        spacing: 6
                        MaterialIcon { name: "delete"; size: 20; color: AppTheme.danger }
                        Label {
                            text: "Hapus Foto"
                            textFormat: Text.PlainText
                            color: AppTheme.danger
                        }
                    }
                    onClicked: profile.removeImage()
                }
            }

            ProfileField {
                objectName: "fullnameField"
                label: "Nama Lengkap"
                icon: "badge"
                text: profile.fullname
                error: profile.fullnameError
                onEdited: (value) => profile.fullname = value
                Layout.topMargin: 8
            }
            ProfileField {
                objectName: "usernameField"
                label: "Username"
                icon: "person"
                text: profile.username
                error: profile.usernameError
                onEdited: (value) => profile.username = value
            }
            ProfileField {
                objectName: "emailField"
                label: "Alamat Email"
                icon: "email"
                text: profile.email
                error: profile.emailError
                onEdited: (value) => profile.email = value
            }

            Button {
                objectName: "saveProfileButton"
                Accessible.name: "SIMPAN PERUBAHAN"
                enabled: !profile.isSaving
                highlighted: true
                Material.accent: AppTheme.filledButton
                implicitHeight: 50
                Layout.fillWidth: true
                Layout.topMargin: 12
                contentItem: Item {
                    implicitHeight: saveLabel.implicitHeight
                    Label {
                        id: saveLabel
                        anchors.centerIn: parent
                        visible: !profile.isSaving
                        text: "SIMPAN PERUBAHAN"
                        textFormat: Text.PlainText
                        font.bold: true
                        color: AppTheme.onFilledButton
                    }
                    BusyIndicator {
                        anchors.centerIn: parent
                        visible: profile.isSaving
                        running: visible
                        width: 22
                        height: 22
                        Material.accent: AppTheme.onAccent
                    }
                }
                onClicked: profile.startSave()
            }
        }
    }

    component ProfileField: ColumnLayout {
        id: fieldRoot
        property string label
        property string icon
        property string text
        property string error
        signal edited(string value)
        spacing: 2
        Layout.fillWidth: true
        Label {
            text: fieldRoot.label
            textFormat: Text.PlainText
            font.pixelSize: 12
            color: AppTheme.onSurfaceVariant
        }
        TextField {
            id: input
            objectName: fieldRoot.objectName + ":input"
            placeholderText: fieldRoot.label
            text: fieldRoot.text
            leftPadding: 42
            topPadding: 12
            bottomPadding: 12
            Layout.fillWidth: true
            background: OutlinedFieldBox { field: input; failed: fieldRoot.error.length > 0 }
            onTextEdited: fieldRoot.edited(text)
            MaterialIcon {
                anchors.left: parent.left
                anchors.leftMargin: 10
                anchors.verticalCenter: parent.verticalCenter
                name: fieldRoot.icon
                size: 20
                color: AppTheme.onSurfaceVariant
            }
        }
        Label {
            visible: fieldRoot.error.length > 0
            text: fieldRoot.error
            textFormat: Text.PlainText
            color: AppTheme.errorText
            font.pixelSize: 12
            Layout.leftMargin: 12
        }
    }
}
