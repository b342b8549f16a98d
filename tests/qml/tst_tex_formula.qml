import QtQuick
import QtTest
import Kavorind

TestCase {
    name: "TexFormula"
    width: 400
    height: 200
    when: windowShown

    TexFormula {
        id: good
        tex: "\\frac{a+b}{c-d}"
        fontFamily: "DejaVu Sans"
        pixelSize: 16
        color: "navy"
    }

    TexFormula {
        id: bad
        tex: "\\text{UM} \\timesb 2"
    }

    TexFormula {
        id: mended
        tex: "x^2^3"
    }

    function test_validFormula() {
        verify(good.valid)
        compare(good.errorText, "")
        verify(good.implicitWidth > 0)
        verify(good.baselineOffset > 0)
        verify(good.implicitHeight > good.baselineOffset)
        compare(good.width, good.implicitWidth)
    }

    function test_invalidFormula() {
        verify(!bad.valid)
        compare(bad.errorText, "Unknown command \\timesb at position 10")
        compare(bad.implicitWidth, 0)
        compare(bad.implicitHeight, 0)
    }

    function test_followsTheStyle() {
        var height = good.implicitHeight
        good.pixelSize = 32
        verify(good.implicitHeight > 1.8 * height)
        good.pixelSize = 16
        compare(good.implicitHeight, height)
    }

    function test_becomesValid() {
        verify(!mended.valid)
        mended.tex = "x^{2}"
        verify(mended.valid)
        compare(mended.errorText, "")
        verify(mended.implicitWidth > 0)
    }
}
