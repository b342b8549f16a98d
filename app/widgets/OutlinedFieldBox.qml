import QtQuick
import Kavorind

// The outlined box of a text field or area (its `field`): a rounded border all around, thicker
// and in the accent colour while the field has the focus, in the error colour when the field
// failed its check.
Rectangle {
    required property Item field
    property bool failed: false
    property color focusColor: AppTheme.primary

    implicitWidth: 120
    implicitHeight: 48
    radius: 8
    color: "transparent"
    border.width: field.activeFocus ? 2 : 1
    border.color: failed ? AppTheme.error : field.activeFocus ? focusColor : AppTheme.outline
}
