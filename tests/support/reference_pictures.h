#pragma once

#include <QImage>
#include <QRect>
#include <QString>
#include <QTest>

#include <chrono>

class QQuickWindow;

// The screenshot tests compare every picture they take with a reference picture kept in the
// repository, tests/references/<name>.
//
// A pixel differs when one of its channels differs from the reference's by more than
// kChannelTolerance; a picture matches when it has the reference's size and at most
// kDifferingShare of its pixels differ. Measured noise: two runs, also beside a full parallel
// test run under load, differ in up to about 450 pixels of text edges, by at most 3 in a
// channel; the tolerance leaves room for anti-aliasing that another driver might shift, and still
// catches one row's text or background in another colour (a short heading is about 80 pixels).
//
// Every picture taken is also written to the output folder (KAVORIND_SCREENSHOT_DIR, else
// "screenshots" in the working folder) as <name>; on a mismatch, with a difference picture
// <name without .png>-difference.png (differing pixels red over the faded reference), and the
// failure names both.
//
// With KAVORIND_REFRESH_REFERENCES=1 (scripts/refresh-screenshots) the picture becomes the new
// reference instead: for after a developer has looked at what changed.
namespace test_support {

inline constexpr int kChannelTolerance = 8;
inline constexpr double kDifferingShare = 0.00002; // 18 pixels of a 1280 by 720 picture

// The window's picture once it has stopped changing: the same picture in three grabs in a row
// (no animation, transition or late layout under way). A null image when it still changed when
// timeout ended.
QImage settledPicture(QQuickWindow* window,
                      std::chrono::milliseconds timeout = std::chrono::seconds(30));

// Compares picture with its reference (or writes it as the reference, see above). Empty when it
// matches, else the failure's text with the figures and the pictures written.
QString compareWithReference(const QImage& picture, const QString& name);

// The window's settled picture, cut to area when one is given, compared with its reference.
QString compareWindowWithReference(QQuickWindow* window, const QString& name,
                                   const QRect& area = QRect());

} // namespace test_support

// Fails the test function, as QVERIFY does, unless the window's settled picture matches the
// reference picture name.
#define KAVORIND_VERIFY_PICTURE(window, name)                                                      \
    do {                                                                                           \
        const QString pictureFailure_ = test_support::compareWindowWithReference(window, name);    \
        QVERIFY2(pictureFailure_.isEmpty(), qPrintable(pictureFailure_));                          \
    } while (false)
