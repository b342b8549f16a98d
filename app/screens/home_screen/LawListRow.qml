import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kavorind

// A stored regulation as a row of the home list: the emblem, its subtitle and its title, and an
// arrow.
ItemDelegate {
    id: row
    required property int index
    required property string title
    required property string subTitle
    required property string jenisPeraturan

    objectName: "homeLawRow:" + index
    Accessible.name: title
    implicitHeight: Math.max(76, content.implicitHeight + 24)
    leftPadding: 16
    rightPadding: 16
    topPadding: 12
    bottomPadding: 12
    hoverEnabled: true

    background: Rectangle {
        radius: 12
        FocusRing { control: row; ringColor: AppTheme.accentText; inset: 1; radius: 12 }
        color: row.down ? Qt.darker(AppTheme.surface, AppTheme.dark ? 0.8 : 1.04)
                        : row.hovered ? Qt.darker(AppTheme.surface, AppTheme.dark ? 0.9 : 1.02)
                                      : AppTheme.surface
        border.color: AppTheme.outlineVariant
        border.width: 1
    }

    contentItem: RowLayout {
        id: content
        spacing: 16

        Rectangle {
            implicitWidth: 44
            implicitHeight: 44
            radius: 22
            color: AppTheme.primaryContainer
            MaterialIcon {
                anchors.centerIn: parent
                name: "gavel"
                size: 22
                color: AppTheme.onPrimaryContainer
            }
        }
        ColumnLayout {
            spacing: 3
            Layout.fillWidth: true
            Label {
                objectName: "lawSubTitle"
                text: row.subTitle
                textFormat: Text.PlainText
                font.pixelSize: 15
                font.weight: Font.Bold
                color: AppTheme.onSurface
                maximumLineCount: 2
                elide: Text.ElideRight
                wrapMode: Text.Wrap
                Layout.fillWidth: true
            }
            Label {
                objectName: "lawTitle"
                text: row.title
                textFormat: Text.PlainText
                font.pixelSize: 13
                color: AppTheme.onSurfaceVariant
                elide: Text.ElideRight
                maximumLineCount: 1
                Layout.fillWidth: true
            }
        }
        MaterialIcon {
            name: "arrow_forward_ios"
            size: 16
            color: AppTheme.onSurfaceVariant
        }
    }
}
