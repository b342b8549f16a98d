import QtQuick

// The banner slot at the bottom of a screen: empty, of zero size.
Item {
    implicitWidth: 0
    implicitHeight: 0
}
