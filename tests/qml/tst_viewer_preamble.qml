import QtQuick
import QtTest
import Kavorind

// The preamble's label and item prefixes stand on the baseline of their text's first line, and
// the label stays whole on one line at every reader size.
TestCase {
    id: testCase
    name: "ViewerPreamble"
    width: 800
    height: 600
    when: windowShown

    Item {
        id: readingPage
        property var screenState: null
        property string fontFamily: "DejaVu Serif"
        property real fontSize: 14
        property real windowWidth: 800
        property color textColor: "black"
        property color linkColor: "blue"
        property color errorColor: "red"
    }

    Component {
        id: preambleComponent
        ViewerPreambleSection {
            page: readingPage
            width: 760
            label: "Menimbang :"
            items: [
                { prefix: "a.", content: "bahwa untuk melaksanakan ketentuan Pasal 5 perlu menetapkan Peraturan Pemerintah tentang hal yang diatur di sini;" },
                { prefix: "b.", content: "bahwa berdasarkan pertimbangan sebagaimana dimaksud dalam huruf a;" }
            ]
        }
    }

    function baselineIn(item, baseline, root) {
        return item.mapToItem(root, 0, baseline).y
    }

    function test_labelsOnTheFirstBaseline_data() {
        return [{ tag: "14", size: 14 }, { tag: "16", size: 16 }, { tag: "20", size: 20 },
                { tag: "28", size: 28 }]
    }

    function test_labelsOnTheFirstBaseline(data) {
        readingPage.fontSize = data.size
        const preamble = createTemporaryObject(preambleComponent, testCase)
        const label = findChild(preamble, "preambleLabel")
        tryVerify(function () {
            const t = preamble.children[1].children[0]
            return t && findChild(t, "preambleText").firstBaseline > 0
        })
        // Whole, on one line.
        compare(label.lineCount, 1)
        verify(label.width >= label.implicitWidth, label.width + " < " + label.implicitWidth)
        verify(label.width >= 100)

        const lines = preamble.children[1].children
        const first = findChild(lines[0], "preambleText")
        const firstLine = baselineIn(first, first.firstBaseline, preamble)
        fuzzyCompare(baselineIn(label, label.baselineOffset, preamble), firstLine, 1)
        for (let i = 0; i < 2; ++i) {
            const text = findChild(lines[i], "preambleText")
            const prefix = findChild(lines[i], "preamblePrefix")
            fuzzyCompare(baselineIn(prefix, prefix.baselineOffset, preamble),
                         baselineIn(text, text.firstBaseline, preamble), 1)
            // The text starts after the label's box.
            verify(text.mapToItem(preamble, 0, 0).x >= label.x + label.width)
        }
    }
}
