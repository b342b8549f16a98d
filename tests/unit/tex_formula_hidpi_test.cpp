// TexFormula in a window with device pixel ratio 2 (the test runs with QT_SCALE_FACTOR=2): the
// window shows the formula drawn at device resolution, pixel for pixel what its painter draws at
// ratio 2, not a 1x picture scaled up.
#include "platform/tex/tex_formula_item.h"

#include <QImage>
#include <QPainter>
#include <QQuickWindow>
#include <QtTest>

class TestTexFormulaHiDpi : public QObject {
    Q_OBJECT
private slots:
    void paintedAtTheWindowsPixelRatio();
};

void TestTexFormulaHiDpi::paintedAtTheWindowsPixelRatio() {
    QQuickWindow window;
    window.setColor(Qt::white);
    window.resize(240, 100);
    auto* formula = new TexFormula(window.contentItem());
    formula->setFontFamily(QStringLiteral("DejaVu Sans"));
    formula->setPixelSize(16);
    formula->setTex(QStringLiteral("\\left[\\frac{\\text{PE}_{t}+1}{x^{2}}\\right]"));
    formula->setPosition(QPointF(10, 10));
    formula->setSize(QSizeF(formula->implicitWidth(), formula->implicitHeight()));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.effectiveDevicePixelRatio(), 2.0);

    const QImage shown = window.grabWindow().convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(shown.size(), QSize(480, 200));

    // The formula painted at ratio 2 on its own, laid over white.
    const QSize size = QSize(int(formula->width()), int(formula->height())) * 2;
    QImage painted(size, QImage::Format_ARGB32_Premultiplied);
    painted.setDevicePixelRatio(2);
    painted.fill(Qt::transparent);
    {
        QPainter painter(&painted);
        formula->paint(&painter);
    }
    QImage expected(size, QImage::Format_ARGB32);
    expected.fill(Qt::white);
    {
        QPainter painter(&expected);
        painted.setDevicePixelRatio(1);
        painter.drawImage(0, 0, painted);
    }

    const QImage region = shown.copy(QRect(QPoint(20, 20), size));
    int inked = 0;
    int differing = 0;
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            const int want = qGray(expected.pixel(x, y));
            const int got = qGray(region.pixel(x, y));
            inked += want < 128 ? 1 : 0;
            differing += std::abs(want - got) > 24 ? 1 : 0;
        }
    }
    QVERIFY(inked > 200);
    QVERIFY2(differing * 100 <= size.width() * size.height(),
             qPrintable(QStringLiteral("%1 of %2 pixels differ")
                            .arg(differing)
                            .arg(size.width() * size.height())));
}

QTEST_MAIN(TestTexFormulaHiDpi)
#include "tex_formula_hidpi_test.moc"
