import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kavorind

// The download offer or the request offer of a cross-reference: "Batal" and a tap outside dismiss
// it, the other button accepts it.
Dialog {
    id: dialog
    objectName: "referenceOfferDialog"
    required property ReferenceOffer offer
    property bool accepting: false

    modal: true
    Overlay.modal: ModalScrim {}
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    anchors.centerIn: parent
    width: Math.min(420, parent ? parent.width - 48 : 420)
    padding: 24
    topPadding: 8

    background: Rectangle {
        radius: 16
        color: AppTheme.surface
        border.color: AppTheme.outlineVariant
    }

    header: Label {
        objectName: "referenceOfferTitle"
        text: dialog.offer.title
        textFormat: Text.PlainText
        font.pixelSize: 17
        font.bold: true
        wrapMode: Text.Wrap
        padding: 24
        bottomPadding: 8
    }

    contentItem: Label {
        objectName: "referenceOfferText"
        text: dialog.offer.text
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
    }

    DialogEnterKey { popup: dialog; mainButton: acceptButton }

    footer: RowLayout {
        spacing: 8
        Item { Layout.fillWidth: true }
        Button {
            objectName: "referenceOfferCancel"
            text: "Batal"
            flat: true
            font.capitalization: Font.MixedCase
            Layout.bottomMargin: 8
            onClicked: dialog.close()
        }
        Button {
            id: acceptButton
            objectName: "referenceOfferAccept"
            text: dialog.offer.acceptLabel
            font.capitalization: Font.MixedCase
            Material.background: AppTheme.accent
            Material.foreground: AppTheme.onAccent
            Layout.rightMargin: 16
            Layout.bottomMargin: 8
            onClicked: {
                dialog.accepting = true
                dialog.close()
            }
        }
    }

    // The offer's work starts once the dialog is closed.
    onClosed: {
        if (accepting)
            offer.accept()
        else
            offer.dismiss()
    }
}
