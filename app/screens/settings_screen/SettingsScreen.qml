import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Dialogs
import QtQuick.Layouts
import Kavorind

// The settings: how regulations are shown (theme, font, font size), push notifications, the
// ways to the activity log and the notes, and the folder of the downloaded regulations.
Page {
    id: page
    objectName: "settingsScreen"
    readonly property alias screenState: settings

    SettingsScreenState {
        id: settings
        objectName: "settingsState"
        pathDialogOpen: pathDialog.visible
        onClosePathDialog: pathDialog.close()
        onFolderRefused: message => {
            refusedDialog.message = message
            refusedDialog.open()
        }
    }

    header: AppBar { title: "Pengaturan" }
    footer: AdBannerWidget {}

    ScrollView {
        id: scroll
        anchors.fill: parent
        contentWidth: availableWidth

        ColumnLayout {
            width: scroll.availableWidth
            spacing: 24

            Item { implicitHeight: 0 }

            SettingsSection {
                caption: "TAMPILAN PERATURAN"
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16

                SettingsTile {
                    objectName: "themeTile"
                    first: true
                    iconName: "palette"
                    title: "Tema Aplikasi"
                    subtitle: settings.themeLabel
                    ComboBox {
                        objectName: "themeChoice"
                        Accessible.name: "Tema Aplikasi"
                        model: settings.themeLabels
                        currentIndex: settings.themeIndex
                        onActivated: index => settings.setThemeMode(index)
                    }
                }
                SettingsTile {
                    objectName: "fontTile"
                    iconName: "font_download"
                    title: "Jenis Font"
                    subtitle: settings.fontName
                    ComboBox {
                        objectName: "fontChoice"
                        Accessible.name: "Jenis Font"
                        implicitWidth: 200
                        model: settings.fontLabels
                        currentIndex: settings.fontIndex
                        displayText: currentIndex < 0 ? settings.fontName : currentText
                        onActivated: index => settings.setFontChoice(index)
                    }
                }
                SettingsTile {
                    objectName: "fontSizeTile"
                    iconName: "format_size"
                    title: "Ukuran Font"
                    subtitle: settings.fontSizeText
                    Slider {
                        objectName: "fontSizeSlider"
                        Accessible.name: "Ukuran Font"
                        width: 140
                        from: 10
                        to: 24
                        stepSize: 2
                        snapMode: Slider.SnapAlways
                        value: settings.fontSize
                        onMoved: settings.setFontSize(value)
                    }
                }
            }

            SettingsSection {
                caption: "UMUM"
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16

                SettingsTile {
                    objectName: "pushTile"
                    first: true
                    iconName: "notifications"
                    title: "Notifikasi Push"
                    // The desktop build has no push-message service: the setting is kept, but
                    // no message comes.
                    subtitle: "Notifikasi push tidak tersedia di versi desktop"
                    onClicked: settings.setPushNotifications(!settings.pushNotifications)
                    Switch {
                        id: pushSwitch
                        objectName: "pushSwitch"
                        Accessible.name: "Notifikasi Push"
                        checked: settings.pushNotifications
                        onToggled: settings.setPushNotifications(checked)
                    }
                }
                SettingsTile {
                    objectName: "activityLogTile"
                    iconName: "history"
                    title: "Log Aktivitas"
                    subtitle: "Riwayat aktivitas & login akun Anda"
                    onClicked: Navigator.pushNamed("/activity-logs")
                    MaterialIcon { name: "arrow_forward_ios"; size: 16; color: AppTheme.onSurfaceVariant }
                }
                SettingsTile {
                    objectName: "annotationsTile"
                    iconName: "note"
                    title: "Anotasi & Catatan"
                    subtitle: "Kelola catatan pribadi & link rujukan Anda"
                    onClicked: Navigator.pushNamed("/annotations")
                    MaterialIcon { name: "arrow_forward_ios"; size: 16; color: AppTheme.onSurfaceVariant }
                }
            }

            SettingsSection {
                caption: "PENYIMPANAN"
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16

                SettingsTile {
                    objectName: "storageTile"
                    first: true
                    iconName: "folder_open"
                    title: "Folder File Peraturan"
                    onClicked: pathDialog.open()
                    subtitleItem: [
                        Label {
                            objectName: "storageTitle"
                            text: settings.storageTitle
                            textFormat: Text.PlainText
                            font.pixelSize: 12
                            font.weight: Font.DemiBold
                            color: AppTheme.onSurface
                            wrapMode: Text.WrapAnywhere
                            Layout.fillWidth: true
                        },
                        Label {
                            objectName: "defaultFolderText"
                            text: "Salin file peraturan Anda ke folder berikut agar terbaca di Android 11+:\n"
                                  + settings.defaultFolderText
                            textFormat: Text.PlainText
                            font.pointSize: 10.5 * 72 / 96 // 10.5 logical pixels
                            color: AppTheme.onSurfaceVariant
                            wrapMode: Text.WrapAnywhere
                            Layout.fillWidth: true
                        }
                    ]
                    MaterialIcon { name: "edit"; size: 20; color: AppTheme.onSurfaceVariant }
                }
                SettingsTile {
                    objectName: "keyPlaceTile"
                    visible: settings.keyPlaceText.length > 0
                    iconName: "vpn_key"
                    title: "Kunci Penyimpanan Aman"
                    hoverEnabled: false
                    focusPolicy: Qt.NoFocus
                    subtitleItem: Label {
                        objectName: "keyPlaceText"
                        text: settings.keyPlaceText
                        textFormat: Text.PlainText
                        font.pixelSize: 12
                        color: AppTheme.onSurfaceVariant
                        wrapMode: Text.WrapAnywhere
                        Layout.fillWidth: true
                    }
                }
            }

            Item { implicitHeight: 8 }
        }
    }

    // The storage-folder dialog.
    Dialog {
        id: pathDialog
        objectName: "storagePathDialog"
        anchors.centerIn: parent
        width: Math.min(440, page.width - 48)
        modal: true
        Overlay.modal: ModalScrim {}
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        header: Label {
            text: "Lokasi Penyimpanan Peraturan"
            textFormat: Text.PlainText
            font.pixelSize: 18
            font.bold: true
            wrapMode: Text.Wrap
            padding: 24
            bottomPadding: 8
        }

        contentItem: Label {
            text: "Pilih folder fisik baru di penyimpanan perangkat untuk menyimpan file peraturan offline, atau kembalikan ke folder default bawaan aplikasi."
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: 13
        }

        DialogEnterKey { popup: pathDialog; mainButton: pathChoose }

        footer: DialogButtonBox {
            alignment: Qt.AlignRight
            Button {
                objectName: "pathCancel"
                text: "Batal"
                flat: true
                Material.foreground: AppTheme.onSurfaceVariant
                onClicked: pathDialog.close()
            }
            Button {
                objectName: "pathReset"
                visible: settings.hasCustomFolder
                text: "Reset ke Default"
                flat: true
                Material.foreground: AppTheme.alert
                onClicked: settings.resetStorageFolder()
            }
            Button {
                id: pathChoose
                objectName: "pathChoose"
                text: "Pilih Folder"
                highlighted: true
                Material.accent: AppTheme.filledButton
                onClicked: {
                    pathDialog.close()
                    folderChooser.open()
                }
            }
        }
    }

    FolderDialog {
        id: folderChooser
        objectName: "folderChooser"
        title: "Pilih Folder"
        onAccepted: settings.folderChosen(selectedFolder)
    }

    // Shown while a chosen folder is applied; a tap outside does not close it.
    Popup {
        id: progress
        objectName: "storageProgress"
        anchors.centerIn: parent
        modal: true
        Overlay.modal: ModalScrim {}
        closePolicy: Popup.NoAutoClose
        // It takes the keys, so that none reaches the page behind it; Escape leaves it open.
        focus: true
        visible: settings.applying
        background: Rectangle { radius: 12; color: AppTheme.surface }
        contentItem: BusyIndicator { running: progress.visible }
    }

    Dialog {
        id: refusedDialog
        objectName: "folderRefusedDialog"
        property string message
        anchors.centerIn: parent
        width: Math.min(440, page.width - 48)
        modal: true
        Overlay.modal: ModalScrim {}
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

        header: RowLayout {
            spacing: 10
            Item { width: 14; height: 1 }
            MaterialIcon {
                name: "error"
                size: 24
                color: AppTheme.alert
                Layout.topMargin: 20
            }
            Label {
                text: "Folder Tidak Dapat Ditulis"
                textFormat: Text.PlainText
                font.pixelSize: 16
                font.bold: true
                wrapMode: Text.Wrap
                Layout.topMargin: 20
                Layout.fillWidth: true
            }
        }
        contentItem: Label {
            objectName: "folderRefusedText"
            text: refusedDialog.message
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: 13
        }
        DialogEnterKey { popup: refusedDialog; mainButton: folderRefusedOk }

        footer: DialogButtonBox {
            alignment: Qt.AlignRight
            Button {
                id: folderRefusedOk
                objectName: "folderRefusedOk"
                text: "OK"
                flat: true
                onClicked: refusedDialog.close()
            }
        }
    }
}
