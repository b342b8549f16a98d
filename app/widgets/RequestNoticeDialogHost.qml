import QtQuick
import QtQuick.Controls
import Kavorind

// The request-notice dialogs of a screen. Place it in the screen and hand `dialogs` to
// AuthProvider.checkRequestNotifications: each notice it opens shows as one modal dialog, later
// ones over earlier ones; "Bagus" closes its dialog and marks the request as notified.
Item {
    id: host
    property RequestNoticeDialogs dialogs: RequestNoticeDialogs {}

    Repeater {
        model: host.dialogs
        delegate: Item {
            id: entry
            required property int dialogId
            required property string titleText
            required property string contentText
            required property string iconName
            required property color iconColor

            RequestNoticeDialog {
                parent: Overlay.overlay
                titleText: entry.titleText
                contentText: entry.contentText
                iconName: entry.iconName
                iconColor: entry.iconColor
                Component.onCompleted: open()
                onAcknowledged: {
                    close()
                    host.dialogs.acknowledge(entry.dialogId)
                }
            }
        }
    }
}
