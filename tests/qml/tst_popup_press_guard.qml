import QtQuick
import QtQuick.Controls
import QtTest
import Kavorind

// A dialog that closes once its work is done takes no more presses or Enter while it fades out,
// neither on its main button nor on the page under it, and takes them again at its next opening.
TestCase {
    id: testCase
    name: "PopupPressGuard"
    visible: true
    width: 400
    height: 300
    when: windowShown

    property int saves: 0
    property int pagePresses: 0

    MouseArea {
        anchors.fill: parent
        onClicked: testCase.pagePresses++
    }

    Dialog {
        id: dialog
        anchors.centerIn: parent
        width: 240
        modal: true
        // A slow fade, so that the presses surely come while it lasts.
        exit: Transition { NumberAnimation { property: "opacity"; to: 0; duration: 600 } }
        contentItem: Item { implicitHeight: 40 }
        footer: Button {
            id: save
            text: "Simpan"
            onClicked: {
                testCase.saves++
                dialog.close()
            }
        }
        DialogEnterKey { popup: dialog; mainButton: save }
    }

    function openDialog() {
        dialog.open()
        tryCompare(dialog, "opened", true)
    }

    function test_pressesWhileClosing() {
        saves = 0
        pagePresses = 0
        openDialog()
        const at = save.mapToItem(testCase, save.width / 2, save.height / 2)
        mouseClick(testCase, at.x, at.y)
        compare(saves, 1)
        verify(dialog.visible)
        // Again on the button, on the page beside the dialog, and Enter: nothing.
        mouseClick(testCase, at.x, at.y)
        mouseClick(testCase, 10, 10)
        keyClick(Qt.Key_Return)
        compare(saves, 1)
        compare(pagePresses, 0)
        tryCompare(dialog, "visible", false)

        // Closed: the page takes presses again, and the next opening saves again.
        mouseClick(testCase, 10, 10)
        compare(pagePresses, 1)
        openDialog()
        mouseClick(testCase, at.x, at.y)
        compare(saves, 2)
        tryCompare(dialog, "visible", false)
    }
}
