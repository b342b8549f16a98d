/*
 * Takes a still picture of a window and compares it pixel by pixel with a reference PNG in
 * KAVORIND_REFERENCES_DIR, allowing a per-channel tolerance and a share of differing pixels. Each
 * comparison saves the taken picture in the output folder first. With KAVORIND_REFRESH_REFERENCES
 * set to 1, that picture becomes the reference instead. Results are text: empty on a pass,
 * otherwise a message naming the reference, picture and difference files.
 */
#include "reference_pictures.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTest>
#include <QtGlobal>

#include <algorithm>
#include <cstdlib>

namespace test_support {

namespace {

// KAVORIND_SCREENSHOT_DIR when set, otherwise "screenshots" under the current working folder.
QString outputDir() {
    const QString dir = qEnvironmentVariable("KAVORIND_SCREENSHOT_DIR");
    return dir.isEmpty() ? QDir::currentPath() + QStringLiteral("/screenshots") : dir;
}

QString referencePath(const QString& name) {
    return QDir(QStringLiteral(KAVORIND_REFERENCES_DIR)).filePath(name);
}

// Only the value 1 refreshes. Unset or any other value compares.
bool refreshing() {
    return qEnvironmentVariableIntValue("KAVORIND_REFRESH_REFERENCES") == 1;
}

// The largest of the three colour-channel differences, ignoring alpha. For example, (10,20,30)
// against (12,15,30) gives 5.
int channelDifference(QRgb a, QRgb b) {
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                     std::abs(qBlue(a) - qBlue(b))});
}

// Returns the path written, or a text saying it could not be written, so a failure message can
// still name it.
QString saved(const QImage& image, const QString& path) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    return image.save(path) ? path : QStringLiteral("(could not write %1)").arg(path);
}

} // namespace

// Grabs the window every 30 ms and counts consecutive identical grabs. A null grab resets the
// count. On timeout it returns a null image, which compareWithReference reports as a window that
// kept changing.
QImage settledPicture(QQuickWindow* window, std::chrono::milliseconds timeout) {
    QImage last;
    int same = 0;
    QDeadlineTimer deadline(timeout);
    while (!deadline.hasExpired()) {
        QTest::qWait(30);
        const QImage now = window->grabWindow().convertToFormat(QImage::Format_RGB32);
        // Grabs A, A, A give counts 0, 1, 2, so the third equal grab in a row is returned.
        same = !now.isNull() && now == last ? same + 1 : 0;
        last = now;
        if (same == 2)
            return last;
    }
    return QImage();
}

QString compareWithReference(const QImage& taken, const QString& name) {
    if (taken.isNull())
        return name + QStringLiteral(": no picture (the window kept changing)");
    const QImage picture = taken.convertToFormat(QImage::Format_RGB32);
    const QString actualPath = QDir(outputDir()).filePath(name);
    // The taken picture is saved before anything else, so it exists for passes, refreshes and
    // failures alike.
    saved(picture, actualPath);

    const QString refPath = referencePath(name);
    // Refreshing writes the reference and passes without comparing.
    if (refreshing()) {
        if (!picture.save(refPath))
            return QStringLiteral("could not write the reference ") + refPath;
        qInfo("reference written: %s", qPrintable(refPath));
        return QString();
    }
    // A missing or unreadable file gives a null image, and converting it keeps it null.
    const QImage reference = QImage(refPath).convertToFormat(QImage::Format_RGB32);
    if (reference.isNull())
        return QStringLiteral("%1: no reference picture %2; look at %3 and write it with "
                              "scripts/refresh-screenshots")
            .arg(name, refPath, actualPath);
    // Sizes must match because the pixel loop indexes both images with the picture's width and
    // height.
    if (reference.size() != picture.size())
        return QStringLiteral("%1: %2x%3 pixels, the reference %4x%5 (%6); picture: %7")
            .arg(name)
            .arg(picture.width())
            .arg(picture.height())
            .arg(reference.width())
            .arg(reference.height())
            .arg(refPath, actualPath);

    // The difference picture: differing pixels red over the faded reference.
    QImage difference(picture.size(), QImage::Format_RGB32);
    // differing counts pixels beyond the tolerance, touched counts pixels with any difference, and
    // largest is the biggest channel difference. The last two are only logged, to show a run's
    // noise.
    qint64 differing = 0;
    qint64 touched = 0;
    int largest = 0;
    for (int y = 0; y < picture.height(); ++y) {
        const auto* a = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        const auto* r = reinterpret_cast<const QRgb*>(reference.constScanLine(y));
        auto* d = reinterpret_cast<QRgb*>(difference.scanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            const int delta = channelDifference(a[x], r[x]);
            largest = std::max(largest, delta);
            touched += delta > 0;
            if (delta > kChannelTolerance) {
                ++differing;
                d[x] = qRgb(255, 0, 0);
            } else {
                // qGray ranges from 0 to 255, so the grey is 192 to 255. That fades the reference,
                // leaving the red pixels easy to see.
                const int grey = 192 + qGray(r[x]) / 4;
                d[x] = qRgb(grey, grey, grey);
            }
        }
    }
    const qint64 pixels = qint64(picture.width()) * picture.height();
    const double share = double(differing) / double(pixels);
    // The noise of a run: how many pixels differ at all, and by how much at most.
    qInfo("%s: %lld of %lld pixels differ by more than %d (%lld differ at all, by %d at most)",
          qPrintable(name), differing, pixels, kChannelTolerance, touched, largest);
    // share is a fraction from 0 to 1. The difference picture is saved only when this check fails.
    if (share <= kDifferingShare)
        return QString();
    QString differencePath = actualPath;
    differencePath.replace(QRegularExpression(QStringLiteral("\\.png$")),
                           QStringLiteral("-difference.png"));
    return QStringLiteral("%1: %2 of %3 pixels (%4%) differ from the reference by more than %5 "
                          "in a channel (at most %6% may); reference: %7, picture: %8, "
                          "difference: %9")
        .arg(name)
        .arg(differing)
        .arg(pixels)
        .arg(100.0 * share, 0, 'f', 3)
        .arg(kChannelTolerance)
        .arg(100.0 * kDifferingShare, 0, 'f', 3)
        .arg(refPath, actualPath, saved(difference, differencePath));
}

// A null area compares the whole window. A null picture is passed on uncropped so the message
// reports that the window never settled.
QString compareWindowWithReference(QQuickWindow* window, const QString& name, const QRect& area) {
    const QImage picture = settledPicture(window);
    return compareWithReference(area.isNull() || picture.isNull() ? picture : picture.copy(area),
                                name);
}

} // namespace test_support
