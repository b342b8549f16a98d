import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Kavorind

// The root of the user interface: the navigator with the named routes, the themes and the
// session-ended dialog.
ApplicationWindow {
    id: window
    visible: false
    width: 1280
    height: 720
    title: "KAVOrind - Koleksi Peraturan Indonesia"
    font.capitalization: Font.MixedCase

    Material.theme: AppTheme.dark ? Material.Dark : Material.Light
    Material.primary: AppTheme.appBarBackground
    Material.accent: AppTheme.primary
    Material.background: windowBackground
    Material.foreground: windowForeground

    property color windowBackground: AppTheme.background
    property color windowForeground: AppTheme.onSurface
    Behavior on windowBackground { ColorAnimation { duration: AppTheme.transitionMs } }
    Behavior on windowForeground { ColorAnimation { duration: AppTheme.transitionMs } }
    color: windowBackground

    MyAppState {
        id: appState
        objectName: "appState"
        onOpenSessionDialog: (title, content) => {
            sessionDialog.titleText = title
            sessionDialog.contentText = content
            sessionDialog.open()
        }
        onCloseSessionDialog: sessionDialog.close()
    }

    StackView {
        id: stack
        objectName: "navigatorStack"
        anchors.fill: parent
        focus: true
        // The first route's page is made with the root, in the same slices of the incubation,
        // rather than all at once when the root is complete.
        initialItem: HomeScreen {}

        onDepthChanged: Navigator.setDepth(stack.depth)

        Keys.onBackPressed: Navigator.pop()
        Keys.onEscapePressed: Navigator.pop()
    }

    // The navigator's requests, carried out on the stack at once.
    Connections {
        target: Navigator
        function onPushRequested(page, properties) {
            stack.push(page, properties)
        }
        function onPushItemRequested(page) {
            // A page made beforehand was given the stack's size, which the stack keeps as the
            // page's own: from here on the page follows the stack's size.
            page.width = Qt.binding(() => stack.width)
            page.height = Qt.binding(() => stack.height)
            stack.push(page)
        }
        function onPushAboveFirstRequested(page, properties) {
            if (stack.depth > 1)
                stack.pop(stack.get(0), StackView.Immediate)
            stack.push(page, properties)
        }
        function onReplaceRequested(page, properties) {
            stack.replace(page, properties)
        }
        function onPopRequested() {
            if (stack.depth > 1)
                stack.pop()
        }
    }

    SnackBarHost {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        z: 100
    }

    // A regulation of an opened link is being fetched: a spinner that a tap outside leaves open.
    Popup {
        objectName: "deepLinkWaiting"
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        Overlay.modal: ModalScrim {}
        closePolicy: Popup.NoAutoClose
        // It takes the keys, so that none reaches the page behind it; Escape leaves it open.
        focus: true
        visible: DeepLinkHelper.waiting
        background: null
        contentItem: BusyIndicator { running: true }
    }

    SessionEndedDialog {
        id: sessionDialog
        parent: Overlay.overlay
        onClosed: appState.dialogClosed()
        onSignInAgain: appState.signInAgain()
    }

    Component.onCompleted: {
        Navigator.attach(stack)
        appState.initState(window)
    }
}
