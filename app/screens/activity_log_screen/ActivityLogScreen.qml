import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kavorind

// The account's activity as the service recorded it: one expandable card per entry, refreshed
// from the app bar or by pulling the list down.
Page {
    id: page
    objectName: "activityLogScreen"
    readonly property alias screenState: logState

    ActivityLogScreenState {
        id: logState
        objectName: "activityLogState"
    }

    header: AppBar {
        title: "Log Aktivitas"
        ToolButton {
            FocusRing {}
            objectName: "activityLogRefresh"
            Accessible.name: "Muat Ulang"
            contentItem: MaterialIcon { name: "refresh"; color: AppTheme.appBarForeground }
            onClicked: logState.refresh()
        }
    }

    BusyIndicator {
        objectName: "activityLogSpinner"
        anchors.centerIn: parent
        visible: logState.isLoading
        running: visible
    }

    ColumnLayout {
        objectName: "activityLogEmpty"
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 360)
        visible: !logState.isLoading && logState.cards.length === 0
        spacing: 8
        MaterialIcon {
            name: "history"
            size: 80
            color: AppTheme.faintIcon
            Layout.alignment: Qt.AlignHCenter
        }
        Label {
            text: "Belum Ada Log Aktivitas"
            textFormat: Text.PlainText
            font.pixelSize: 16
            font.bold: true
            Layout.alignment: Qt.AlignHCenter
        }
        Label {
            text: "Riwayat aktivitas akun Anda akan tercatat di sini."
            textFormat: Text.PlainText
            font.pixelSize: 12
            color: AppTheme.hintText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            Layout.fillWidth: true
        }
    }

    ListView {
        id: list
        objectName: "activityLogList"
        anchors.fill: parent
        visible: !logState.isLoading && logState.cards.length > 0
        clip: true
        spacing: 8
        topMargin: 12
        bottomMargin: 12
        model: logState.cards
        ScrollBar.vertical: ScrollBar {}
        // Pulling the list down past its top refreshes it.
        onDragEnded: {
            if (contentY - originY < -80)
                logState.refresh()
        }
        delegate: ActivityLogCard {
            required property var modelData
            required property int index
            objectName: "activityLogCard:" + index
            card: modelData
            x: 12
            width: list.width - 24
        }
    }
}
