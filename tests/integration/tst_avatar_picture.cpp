// The avatar's picture from a hostile service: photos of every size and format, as data URIs and
// web addresses. Only raster pictures are decoded, on a worker thread; a web photo is limited in
// size as it arrives; nothing the photo names is ever opened.
#include "fake_service.h"
#include "service/http_exchange.h"
#include "test_support.h"
#include "widgets/profile_avatar.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFutureWatcher>
#include <QImageWriter>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using fake_service::FakeService;
using fake_service::Reply;

namespace {

QByteArray png(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, "png").write(image);
    return bytes;
}

QByteArray redPng() {
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(Qt::red);
    return png(image);
}

QString dataUri(const QByteArray& mediaType, const QByteArray& bytes) {
    return QStringLiteral("data:") + QString::fromLatin1(mediaType) + QStringLiteral(";base64,") +
           QString::fromLatin1(bytes.toBase64());
}

// An SVG whose <image> names the file at path.
QByteArray svgNaming(const QString& path) {
    return "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' "
           "width='64' height='64'><image x='0' y='0' width='64' height='64' xlink:href='" +
           path.toUtf8() + "'/></svg>";
}

Reply picture(const QByteArray& contentType, QByteArray bytes, int status = 200) {
    Reply r = Reply::answer(status, std::move(bytes));
    r.headers.append({QByteArray("Content-Type"), contentType});
    return r;
}

// A FIFO, and a watch on it from another thread: whoever opens it for reading is seen (and let go
// at once, so that a reader that blocks on it does not hold the test).
class FifoWatch {
public:
    explicit FifoWatch(const QString& path)
        : path_(path.toLocal8Bit()) {
        made_ = mkfifo(path_.constData(), 0600) == 0;
        if (made_)
            watcher_ = std::thread([this] { watch(); });
    }
    ~FifoWatch() {
        stop_ = true;
        if (watcher_.joinable())
            watcher_.join();
    }
    bool made() const { return made_; }
    bool opened() const { return opened_; }

private:
    void watch() {
        while (!stop_) {
            // Opening for writing without blocking succeeds only while a reader has it open.
            const int fd = ::open(path_.constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) {
                opened_ = true;
                ::close(fd);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    QByteArray path_;
    bool made_ = false;
    std::atomic<bool> stop_{false};
    std::atomic<bool> opened_{false};
    std::thread watcher_;
};

} // namespace

class TestAvatarPicture : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void webPhotos_data();
    void webPhotos();
    void twoAvatarsOfAHugePhoto();
    void svgNamingAFifoOpensNothing_data();
    void svgNamingAFifoOpensNothing();
    void decodingLeavesTheUiThreadFree();

private:
    // An avatar as the screens make it (by the QML engine).
    std::unique_ptr<AvatarPicture> make(const QString& photo);
    // Whether the avatar still loads or decodes.
    static bool busy(const AvatarPicture& avatar);

    QQmlEngine engine_;
};

void TestAvatarPicture::initTestCase() {
    engine_.addImportPath(QStringLiteral("qrc:/qt/qml"));
}

std::unique_ptr<AvatarPicture> TestAvatarPicture::make(const QString& photo) {
    QQmlComponent component(&engine_);
    component.setData("import Kavorind\nAvatarPicture { width: 72; height: 72 }", QUrl());
    std::unique_ptr<AvatarPicture> avatar(qobject_cast<AvatarPicture*>(component.create()));
    if (!avatar)
        qFatal("no avatar: %s", qPrintable(component.errorString()));
    avatar->setUsername(QStringLiteral("budi"));
    avatar->setProfilePhoto(photo);
    return avatar;
}

bool TestAvatarPicture::busy(const AvatarPicture& avatar) {
    return !avatar.findChildren<service::HttpExchange*>().isEmpty() ||
           !avatar.findChildren<QFutureWatcherBase*>().isEmpty();
}

void TestAvatarPicture::webPhotos_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("loaded");
    QTest::newRow("PNG") << 0 << true;
    QTest::newRow("SVG") << 1 << false;
    QTest::newRow("2 GiB") << 2 << false;
    QTest::newRow("2 GiB, compressed") << 3 << false;
    QTest::newRow("a 401 of 300 MB") << 4 << false;
    QTest::newRow("a picture with a 404") << 5 << false;
    QTest::newRow("redirected to a PNG") << 6 << true;
    QTest::newRow("no answer") << 7 << false;
}

// A web photo shows when it is a whole 200 answer of a raster picture within the limit; anything
// else leaves the grey circle (the photo counts, the initial does not show), within moments.
void TestAvatarPicture::webPhotos() {
    QFETCH(int, kind);
    QFETCH(bool, loaded);
    FakeService service;
    const QString path = QStringLiteral("/foto/%1").arg(kind);
    const qint64 gib = qint64(1024) * 1024 * 1024;
    switch (kind) {
    case 0:
        service.script("GET", path, picture("image/png", redPng()));
        break;
    case 1:
        service.script("GET", path, picture("image/svg+xml", svgNaming(QStringLiteral("/x"))));
        break;
    case 2:
        service.script("GET", path, Reply::oversized(200, 2 * gib));
        break;
    case 3:
        service.script("GET", path, Reply::oversizedCompressed(200, 2 * gib));
        break;
    case 4:
        service.script("GET", path, Reply::oversized(401, qint64(300) * 1024 * 1024));
        break;
    case 5:
        service.script("GET", path, picture("image/png", redPng(), 404));
        break;
    case 6:
        service.script(
            "GET", path,
            Reply::redirect(302, (service.origin() + QStringLiteral("/foto/0")).toUtf8()));
        service.script("GET", QStringLiteral("/foto/0"), picture("image/png", redPng()));
        break;
    case 7:
        service.script("GET", path, Reply::noAnswer());
        break;
    }
    // An address of its own per row: pictures once shown are kept for the run.
    const QString address = service.origin() + path + QStringLiteral("?row=%1").arg(kind);
    QElapsedTimer clock;
    clock.start();
    auto avatar = make(address);
    QVERIFY(avatar->hasPicture());
    QVERIFY(service.waitForRequests("GET", path, 1));
    if (kind == 7) {
        // The deadline is the picture's own; the request is left when the avatar goes.
        QVERIFY(busy(*avatar));
        avatar.reset();
        return;
    }
    // The avatar's connection is its own, closed when its answer ended or was refused.
    QTRY_VERIFY_WITH_TIMEOUT(!busy(*avatar) && service.connectionsOpen() == 0, 10000);
    QVERIFY2(clock.elapsed() < 10000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(avatar->loaded(), loaded);
    QVERIFY(avatar->hasPicture());
}

// Two avatars of a 2 GiB photo each stop at the limit: the process never holds more than a few
// limits' worth.
void TestAvatarPicture::twoAvatarsOfAHugePhoto() {
    if (test_support::residentBytes() == 0)
        QSKIP("no /proc on this system");
    FakeService service;
    service.script("GET", QStringLiteral("/foto/besar.jpg"),
                   Reply::oversized(200, qint64(2) * 1024 * 1024 * 1024));
    test_support::ResidentPeak peak;
    const QString address = service.origin() + QStringLiteral("/foto/besar.jpg");
    auto first = make(address);
    auto second = make(address);
    QVERIFY(service.waitForRequests("GET", QStringLiteral("/foto/besar.jpg"), 2));
    QTRY_VERIFY_WITH_TIMEOUT(!busy(*first) && !busy(*second) && service.connectionsOpen() == 0,
                             20000);
    peak.sample();
    QVERIFY(!first->loaded());
    QVERIFY(!second->loaded());
#if defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer keeps up to 256 MiB of freed memory in quarantine.
    const qint64 room = 384;
#else
    const qint64 room = 80;
#endif
    QVERIFY2(peak.growthMiB() < room, qPrintable(QString::number(peak.growthMiB())));
}

void TestAvatarPicture::svgNamingAFifoOpensNothing_data() {
    QTest::addColumn<bool>("web");
    QTest::newRow("data URI") << false;
    QTest::newRow("web address") << true;
}

// An SVG photo whose <image> names a FIFO on this computer: nothing opens the FIFO (which would
// block its reader for good), and the avatar settles on what it shows for a photo it cannot show.
void TestAvatarPicture::svgNamingAFifoOpensNothing() {
    QFETCH(bool, web);
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("foto.png"));
    FifoWatch watch(fifo);
    if (!watch.made())
        QSKIP("cannot make a FIFO here");
    FakeService service;
    service.script("GET", QStringLiteral("/foto/svg"), picture("image/svg+xml", svgNaming(fifo)));
    test_support::LogCapture log;
    auto avatar = make(web ? service.origin() + QStringLiteral("/foto/svg")
                           : dataUri("image/svg+xml", svgNaming(fifo)));
    if (web)
        QVERIFY(service.waitForRequests("GET", QStringLiteral("/foto/svg"), 1));
    QTRY_VERIFY_WITH_TIMEOUT(!busy(*avatar) && service.connectionsOpen() == 0, 10000);
    QTest::qWait(50); // time for the watch to see a reader, were there one
    QVERIFY(!watch.opened());
    QVERIFY(!avatar->loaded());
    // A data URI that is no picture draws the initial, with its debug line; a web address that
    // gives none leaves the grey circle.
    QCOMPARE(avatar->hasPicture(), web);
    QCOMPARE(log.contains(QStringLiteral("Gagal mendekode avatar base64: not a PNG, JPEG, GIF, "
                                         "BMP, WebP or TIFF picture")),
             !web);
}

// A large picture decodes on a worker thread: setting the photo takes a small part of the time
// its decoding takes, and the event loop turns all the while.
void TestAvatarPicture::decodingLeavesTheUiThreadFree() {
    QImage large(4096, 4096, QImage::Format_RGB32);
    for (int y = 0; y < large.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(large.scanLine(y));
        for (int x = 0; x < large.width(); ++x)
            line[x] = qRgb((x * 7) & 0xFF, (y * 3) & 0xFF, ((x ^ y) >> 4) & 0xFF);
    }
    const QByteArray bytes = png(large);
    QElapsedTimer clock;
    clock.start();
    QVERIFY(!profile_avatar::decodeRaster(bytes).image.isNull());
    const qint64 decoding = clock.elapsed();
    if (decoding < 40)
        QSKIP("this machine decodes the picture too fast to tell");

    int turns = 0;
    QTimer ticker;
    connect(&ticker, &QTimer::timeout, this, [&turns] { ++turns; });
    ticker.start(5);
    clock.restart();
    auto avatar = make(dataUri("image/png", bytes));
    const qint64 setting = clock.elapsed();
    QVERIFY(avatar->hasPicture());
    QVERIFY(!avatar->loaded());
    QTRY_VERIFY_WITH_TIMEOUT(avatar->loaded(), 20000);
    QVERIFY2(
        setting < decoding / 4,
        qPrintable(QStringLiteral("setting %1 ms, decoding %2 ms").arg(setting).arg(decoding)));
    QVERIFY2(turns >= 3, qPrintable(QString::number(turns)));
}

QTEST_MAIN(TestAvatarPicture)
#include "tst_avatar_picture.moc"
