import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kavorind

// The reading screen of one regulation: a virtualised list of rows over the state's row model,
// each row in the page frame. The state (ViewerScreenState) is made by ViewerScreen::open.
Page {
    id: viewerPage
    objectName: "viewerScreen"
    required property ViewerScreenState screenState

    // The reading style and the page's colours, read by every row.
    readonly property bool dark: AppTheme.dark
    readonly property string fontFamily: screenState.fontFamily
    readonly property real fontSize: screenState.fontSize
    readonly property color pageColor: AppTheme.pageSurface
    readonly property color textColor: AppTheme.onSurface
    // A node that carries a note: deep purple 700, purple accent 100 in the dark theme.
    readonly property color noteColor: AppTheme.noteHighlight
    readonly property color linkColor: AppTheme.pageLink
    readonly property color errorColor: AppTheme.pageError
    readonly property real windowWidth: Window.width > 0 ? Window.width : width

    // The short title on the gradient bar, the back button at its start and, at its end, the
    // menu button that opens the outline drawer.
    header: GradientAppBar {
        showBack: Navigator.depth > 1
        Label {
            objectName: "viewerTitle"
            text: viewerPage.screenState.shortTitle
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font.pixelSize: 16
            color: AppTheme.appBarForeground
            Layout.fillWidth: true
        }
        ToolButton {
            FocusRing {}
            objectName: "viewerOutlineButton"
            Accessible.name: "Daftar Isi"
            contentItem: MaterialIcon { name: "menu"; color: AppTheme.appBarForeground }
            onClicked: outlineDrawer.open()
        }
    }

    // The outline: its entries switch the mode of the rows and scroll them.
    OutlineDrawer {
        id: outlineDrawer
        outline: viewerPage.screenState.outline
        focusNodeId: viewerPage.screenState.focusNodeId
        // Only the page on top answers a drag from the edge.
        interactive: viewerPage.StackView.status === StackView.Active
        onEntryActivated: (nodeId) => viewerPage.screenState.focusNode(nodeId)
        onShowAllRequested: viewerPage.screenState.goToDocumentStart()
        onClosingRequested: viewerPage.screenState.goToClosingSection()
        onExplanationRequested: viewerPage.screenState.showExplanation()
    }

    // The window's own background shows around the page frame (one fill less to draw).
    background: null

    ListView {
        id: rowList
        objectName: "viewerRowList"
        anchors.fill: parent
        leftMargin: 12
        rightMargin: 12
        topMargin: 24
        bottomMargin: 24
        clip: true
        model: viewerPage.screenState.rows
        // Rows are made only near the visible area. Once the first frame is out, half a screen
        // more each way keeps a steady scroll from building rows in the frame they appear; rows
        // that leave are kept for the rows that come.
        cacheBuffer: firstFrameDrawn ? Math.max(0, height / 2) : 0
        property bool firstFrameDrawn: false
        boundsBehavior: Flickable.StopAtBounds
        delegate: ViewerRowDelegate {
            page: viewerPage
            width: rowList.width - rowList.leftMargin - rowList.rightMargin
        }
        ScrollBar.vertical: ScrollBar {}
    }

    // The row list as the state's scrolling sees it: the list answers what the state asks of it
    // at once, and makes the moves the state asks for.
    RowListBridge {
        id: rowListBridge
        contentHeight: rowList.contentHeight
        contentY: rowList.contentY
        onRowAsked: (index) => answerRow(rowList.itemAtIndex(index))
        onMeasureAsked: answerMeasure(rowList.contentY, rowList.originY, rowList.topMargin,
                                      rowList.bottomMargin, rowList.contentHeight, rowList.height)
        onContentYRequested: (contentY) => rowList.contentY = contentY
        onPositionAtIndexRequested: (index) => rowList.positionViewAtIndex(index, ListView.Beginning)
        onPositionAtBeginningRequested: rowList.positionViewAtBeginning()
    }

    ViewerActionDialogs {
        anchors.fill: parent
        screenState: viewerPage.screenState
    }

    StackView.onRemoved: {
        Messenger.clear()
        screenState.pageRemoved()
    }

    Connections {
        target: viewerPage.Window.window
        // A page made beforehand waits in the window hidden until it is pushed.
        enabled: !rowList.firstFrameDrawn && viewerPage.screenState.shown
        function onFrameSwapped() { rowList.firstFrameDrawn = true }
    }

    Component.onCompleted: {
        screenState.adoptBy(viewerPage)
        screenState.attachView(rowList, rowListBridge)
    }
}
