// The avatar's initial, colour and picture source.
#include "test_support.h"
#include "widgets/profile_avatar.h"

#include <QBuffer>
#include <QImageWriter>
#include <QtTest>

#include <zlib.h>

using Kind = profile_avatar::Picture::Kind;

// Each slot calls profile_avatar's free functions directly, so no widget is built and the test
// runs on a QCoreApplication without a display.
class TestProfileAvatar : public QObject {
    Q_OBJECT
private slots:
    void initialAndColour_data();
    void initialAndColour();
    void colourIsTheSameOnEveryRun();
    void picture_data();
    void picture();
    void onlyRasterFormatsAreDecoded_data();
    void onlyRasterFormatsAreDecoded();
    void largePicturesAreKeptSmall();
};

// Each row names a second username that must get the same background colour, so the check compares
// colours instead of pinning a palette entry; an empty or blank name gets the initial "T" and the
// colour of "t".
void TestProfileAvatar::initialAndColour_data() {
    QTest::addColumn<QString>("username");
    QTest::addColumn<QString>("initial");
    QTest::addColumn<QString>("sameColourAs");
    QTest::newRow("plain") << "budi"
                           << "B"
                           << "budi";
    QTest::newRow("letter case gives the same colour") << "BuDi"
                                                       << "B"
                                                       << "budi";
    // The last character is a no-break space, so the trimming must cover Unicode blanks, not only
    // ASCII ones.
    QTest::newRow("blanks around") << "  budi\u00A0"
                                   << "B"
                                   << "budi";
    QTest::newRow("empty") << ""
                           << "T"
                           << "t";
    QTest::newRow("blank") << " \t "
                           << "T"
                           << "t";
    QTest::newRow("digit") << "7up"
                           << "7"
                           << "7up";
    QTest::newRow("non-ASCII") << "élodie"
                               << "É"
                               << "Élodie";
    // The letter lies outside the basic plane and takes two UTF-16 units; the initial must hold
    // both of them, not a lone half.
    QTest::newRow("outside the basic plane stays whole") << "\U0001D49Cbc"
                                                         << "\U0001D49C"
                                                         << "\U0001D49Cbc";
}

void TestProfileAvatar::initialAndColour() {
    QFETCH(QString, username);
    QFETCH(QString, initial);
    QFETCH(QString, sameColourAs);
    QCOMPARE(profile_avatar::initial(username), initial);
    QCOMPARE(profile_avatar::backgroundColor(username),
             profile_avatar::backgroundColor(sameColourAs));
    // The palette has eight entries, so every name, empty, blank and non-ASCII ones included, must
    // land on an index from 0 to 7.
    const int index = profile_avatar::paletteIndex(username);
    QVERIFY(index >= 0 && index < 8);
}

// The hash is fixed (not Qt's per-run seeded one): these values hold on every run and platform.
void TestProfileAvatar::colourIsTheSameOnEveryRun() {
    // "budi" and "Budi" share the hash 3035160, which is 8 × 379395, so both get index 0; the
    // empty name uses the hash of "t", 116, which gives index 116 % 8 = 4.
    QCOMPARE(profile_avatar::nameHash(QStringLiteral("budi")), qint32(3035160));
    QCOMPARE(profile_avatar::nameHash(QStringLiteral("t")), qint32(116));
    QCOMPARE(profile_avatar::paletteIndex(QStringLiteral("")), 116 % 8);
    QCOMPARE(profile_avatar::paletteIndex(QStringLiteral("Budi")), 3035160 % 8);
    // A hash that overflows to a negative number still picks an entry by its size.
    const QString longName = QStringLiteral("administrator sistem kearsipan");
    const qint64 h = profile_avatar::nameHash(longName);
    // The hash is widened to qint64 before its sign is dropped, so even the most negative 32-bit
    // value turns positive and the remainder stays from 0 to 7.
    QCOMPARE(profile_avatar::paletteIndex(longName), int((h < 0 ? -h : h) % 8));
    // The first and last palette entries are pinned, so any change to the palette fails here
    // instead of quietly recolouring every avatar.
    QCOMPARE(profile_avatar::palette()[0], QColor(0xFFDB4437));
    QCOMPARE(profile_avatar::palette()[7], QColor(0xFFD81B60));
}

// The kind is stored as an int so it fits a test column; bytes is filled only for Memory pictures,
// and debugLine says whether a decoding failure must be logged.
void TestProfileAvatar::picture_data() {
    QTest::addColumn<QString>("photo");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("debugLine");
    const QString png = QStringLiteral("data:image/png;base64,") +
                        QString::fromLatin1(QByteArray("PNGDATA").toBase64());
    QTest::newRow("data URI") << png << int(Kind::Memory) << QByteArray("PNGDATA") << false;
    // Only the text after the last ";base64," marker is decoded, so the earlier "AAAA" part is
    // ignored.
    QTest::newRow("several base64 parts: the last one")
        << QStringLiteral("data:image/jpeg;base64,AAAA;base64,") +
               QString::fromLatin1(QByteArray("last").toBase64())
        << int(Kind::Memory) << QByteArray("last") << false;
    // "@@@" is not base64: it gives no picture and is the only row where the failure must be
    // logged.
    QTest::newRow("undecodable") << QStringLiteral("data:image/jpeg;base64,@@@") << int(Kind::None)
                                 << QByteArray() << true;
    // Only image data URIs that carry a base64 marker are taken; plain text or unencoded image
    // data gives no picture and no log line.
    QTest::newRow("not an image data URI") << QStringLiteral("data:text/plain;base64,QUJD")
                                           << int(Kind::None) << QByteArray() << false;
    QTest::newRow("data URI without base64")
        << QStringLiteral("data:image/png,raw") << int(Kind::None) << QByteArray() << false;
    QTest::newRow("web address") << QStringLiteral("https://cdn.example.com/a.jpg")
                                 << int(Kind::Web) << QByteArray() << false;
    // An address on the host passed to choosePicture as its second argument is refused, though it
    // is a web address.
    QTest::newRow("generator address") << QStringLiteral("https://ui-avatars.com/api/?name=B")
                                       << int(Kind::None) << QByteArray() << false;
    // The text only has to start with "http" to count as a web picture; "httpfoto.jpg" has no
    // "://" and still does.
    QTest::newRow("http without ://")
        << QStringLiteral("httpfoto.jpg") << int(Kind::Web) << QByteArray() << false;
    QTest::newRow("other scheme") << QStringLiteral("ftp://example.com/a.jpg") << int(Kind::None)
                                  << QByteArray() << false;
    QTest::newRow("empty") << QString() << int(Kind::None) << QByteArray() << false;
}

void TestProfileAvatar::picture() {
    QFETCH(QString, photo);
    QFETCH(int, kind);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, debugLine);
    // The capture exists before the call, so any debug line the call writes ends up in
    // log.lines().
    test_support::LogCapture log;
    const profile_avatar::Picture p =
        profile_avatar::choosePicture(photo, QStringLiteral("ui-avatars.com"));
    QCOMPARE(int(p.kind), kind);
    QCOMPARE(p.bytes, bytes);
    // A web picture's URL must be the photo text unchanged.
    if (p.kind == Kind::Web)
        QCOMPARE(p.url, QUrl(photo));
    bool lined = false;
    for (const QString& l : log.lines())
        lined = lined || l.startsWith(QLatin1String("Gagal mendekode avatar base64: "));
    QCOMPARE(lined, debugLine);
}

namespace {

// Encodes through Qt's image writers into memory; a missing writer ends the whole run through
// qFatal, instead of leaving a row with empty bytes.
QByteArray encoded(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (!writer.write(image))
        qFatal("cannot write %s: %s", format, qPrintable(writer.errorString()));
    return bytes;
}

QImage redSquare(int side) {
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(Qt::red);
    return image;
}

QByteArray gzipped(const QByteArray& text) {
    z_stream z{};
    // A windowBits of 16 + MAX_WBITS makes zlib write a gzip header and trailer, not the zlib
    // wrapper, so the bytes look like a compressed SVG file.
    deflateInit2(&z, 9, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // The buffer is deflateBound plus spare room, so the single Z_FINISH call can finish the
    // stream; total_out then cuts the buffer to the bytes written.
    QByteArray out(int(deflateBound(&z, uLong(text.size()))) + 32, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.constData()));
    z.avail_in = uInt(text.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    deflate(&z, Z_FINISH);
    out.resize(qsizetype(z.total_out));
    deflateEnd(&z);
    return out;
}

} // namespace

// Only the readers of raster formats ever see the bytes: SVG (which can draw a local file it
// names), and every other format, text or broken bytes give no picture.
void TestProfileAvatar::onlyRasterFormatsAreDecoded_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("format"); // empty: refused before any reader
    QTest::addColumn<bool>("picture");
    const QByteArray svg =
        "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' "
        "width='8' height='8'><image xlink:href='file:///etc/hostname' width='8' "
        "height='8'/><rect width='8' height='8' fill='red'/></svg>";
    // The format column is what rasterFormat recognises from the bytes alone; each written row
    // uses an 8-pixel red square so the decoded top-left pixel can be checked.
    QTest::newRow("PNG") << encoded(redSquare(8), "png") << QByteArray("png") << true;
    QTest::newRow("JPEG") << encoded(redSquare(8), "jpeg") << QByteArray("jpeg") << true;
    QTest::newRow("BMP") << encoded(redSquare(8), "bmp") << QByteArray("bmp") << true;
    QTest::newRow("GIF") << QByteArray::fromBase64(
                                "R0lGODlhAQABAIAAAP8AAAAAACH5BAAAAAAALAAAAAABAAEAAAICRAEAOw==")
                         << QByteArray("gif") << true;
    QTest::newRow("SVG") << svg << QByteArray() << false;
    QTest::newRow("SVG with an XML declaration")
        << "<?xml version='1.0'?>\n" + svg << QByteArray() << false;
    // Compressed SVG starts with the gzip signature instead of SVG text, so a check that looked
    // only for SVG markup would let it through.
    QTest::newRow("compressed SVG") << gzipped(svg) << QByteArray() << false;
    QTest::newRow("XPM") << QByteArray("/* XPM */\nstatic char *x[] = {\"1 1 1 1\", \"a c "
                                       "#ff0000\", \"a\"};\n")
                         << QByteArray() << false;
    QTest::newRow("PPM") << QByteArray("P6\n1 1\n255\n\xff\x00\x00") << QByteArray() << false;
    // An icon made by Qt's own writer still gets no format: only PNG, JPEG, BMP and GIF pass in
    // these rows.
    QTest::newRow("icon") << encoded(redSquare(8), "ico") << QByteArray() << false;
    QTest::newRow("text") << QByteArray("bukan gambar") << QByteArray() << false;
    QTest::newRow("empty") << QByteArray() << QByteArray() << false;
    // The eight-byte signature is enough for rasterFormat to say "png", but decodeRaster must fail
    // on the missing chunks and return an error, not a partial image. The explicit length 12 keeps
    // the zero bytes, which the literal alone would end at.
    QTest::newRow("PNG signature, then nothing")
        << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\0", 12) << QByteArray("png") << false;
    // More pixels than a photo needs: refused by its header, before anything is decoded.
    QImage wide(5000, 4000, QImage::Format_Mono);
    // A Mono image uses one bit per pixel and is not cleared when made; filling it keeps the PNG
    // small and the same on every run, while its header still declares 5000 × 4000 = 20,000,000
    // pixels.
    wide.fill(0);
    QTest::newRow("twenty million pixels") << encoded(wide, "png") << QByteArray("png") << false;
}

void TestProfileAvatar::onlyRasterFormatsAreDecoded() {
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, format);
    QFETCH(bool, picture);
    // rasterFormat is checked on its own, so a wrong sniffing fails the row even when the decoding
    // happens to agree.
    QCOMPARE(profile_avatar::rasterFormat(bytes), format);
    const profile_avatar::Decoded d = profile_avatar::decodeRaster(bytes);
    // An image and an error are exclusive: a picture comes with an empty error, a refusal with a
    // non-empty one.
    QCOMPARE(!d.image.isNull(), picture);
    QCOMPARE(d.error.isEmpty(), picture);
    if (picture)
        QVERIFY(d.image.pixelColor(0, 0).red() > 240); // JPEG is lossy
}

// A large picture is kept at the size an avatar can show, its proportions kept.
void TestProfileAvatar::largePicturesAreKeptSmall() {
    // A 2:1 picture larger than kKeptSide must come out kKeptSide wide and half that high, from
    // PNG and from JPEG alike.
    QImage image(2000, 1000, QImage::Format_RGB32);
    image.fill(Qt::blue);
    for (const char* format : {"png", "jpeg"}) {
        const profile_avatar::Decoded d = profile_avatar::decodeRaster(encoded(image, format));
        QVERIFY2(d.error.isEmpty(), qPrintable(d.error));
        QCOMPARE(d.image.size(), QSize(profile_avatar::kKeptSide, profile_avatar::kKeptSide / 2));
    }
    // A 40-pixel square stays 40 × 40: pictures under the kept size are not enlarged.
    const profile_avatar::Decoded small =
        profile_avatar::decodeRaster(encoded(redSquare(40), "png"));
    QCOMPARE(small.image.size(), QSize(40, 40));
}

QTEST_GUILESS_MAIN(TestProfileAvatar)
#include "tst_profile_avatar.moc"
