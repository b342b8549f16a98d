/*
 * Works out what to show for a profile: a letter on a colour chosen from the name, or a picture.
 * The picture comes from a data address decoded in memory or from a web address fetched over HTTP.
 * AvatarPicture loads the picture on each photo change. It decodes off the main thread through
 * decodeRaster and paints the image clipped to a circle. A serial number discards results from
 * earlier loads. Pictures fetched from the web are kept in a small cache by address.
 */
#include "widgets/profile_avatar.h"

#include "service/http_exchange.h"
#include "utils/build_config.h"
#include "utils/debug_log.h"
#include "utils/ecma_regex.h"

#include <QBuffer>
#include <QCache>
#include <QFutureWatcher>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QtConcurrent/QtConcurrentRun>

namespace profile_avatar {

const std::array<QColor, 8>& palette() {
    static const std::array<QColor, 8> colours = {
        QColor(0xFFDB4437), QColor(0xFF4285F4), QColor(0xFFF4B400), QColor(0xFF0F9D58),
        QColor(0xFF8E24AA), QColor(0xFFE65100), QColor(0xFF00695C), QColor(0xFFD81B60)};
    return colours;
}

QString displayName(const QString& username) {
    // ECMAScript trimming, so names padded with U+FEFF or other Unicode spaces count as blank.
    const QString name = ecmaTrim(username);
    return name.isEmpty() ? QStringLiteral("T") : name;
}

QString initial(const QString& username) {
    // An empty or blank name becomes "T"; "élan" gives "É".
    const QString name = displayName(username);
    // A character outside the basic plane is two code units; it stays whole.
    const qsizetype length =
        name.size() > 1 && name[0].isHighSurrogate() && name[1].isLowSurrogate() ? 2 : 1;
    return name.left(length).toUpper();
}

qint32 nameHash(const QString& text) {
    quint32 h = 0;
    for (QChar c : text)
        h = 31u * h + c.unicode();
    return qint32(h);
}

int paletteIndex(const QString& username) {
    // Lowercased, so "AB" and "ab" get one colour. 3105 % 8 = 1 picks palette entry 1. Widening to
    // 64 bits before negating keeps the minimum 32-bit value from overflowing.
    const qint64 h = nameHash(displayName(username).toLower());
    return int((h < 0 ? -h : h) % qint64(palette().size()));
}

QColor backgroundColor(const QString& username) {
    return palette()[std::size_t(paletteIndex(username))];
}

Picture choosePicture(const QString& profilePhoto, const QString& generatorDomain) {
    Picture p;
    if (profilePhoto.isEmpty())
        return p;
    const QString marker = QStringLiteral("base64,");
    if (profilePhoto.startsWith(QLatin1String("data:image/")) && profilePhoto.contains(marker)) {
        // The text after the last "base64," marker is decoded, so any earlier parameters in the
        // address are skipped.
        const QString encoded = profilePhoto.mid(profilePhoto.lastIndexOf(marker) + marker.size());
        const QByteArray::FromBase64Result decoded = QByteArray::fromBase64Encoding(
            encoded.toLatin1(),
            QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
        bool latin1 = true;
        // toLatin1 would turn other characters into '?', which could still decode; any code unit
        // above 0x7F therefore rejects the picture.
        for (QChar c : encoded)
            if (c.unicode() > 0x7F)
                latin1 = false;
        if (!decoded || !latin1) {
            debug_log::failure(lcScreens(), QStringLiteral("Gagal mendekode avatar base64: ") +
                                                QStringLiteral("invalid Base64 text"));
            return p;
        }
        p.kind = Picture::Kind::Memory;
        p.bytes = *decoded;
        return p;
    }
    if (profilePhoto.startsWith(QLatin1String("http"))) {
        // Addresses on the avatar generator's domain are treated as no picture at all.
        if (!generatorDomain.isEmpty() && profilePhoto.contains(generatorDomain))
            return p;
        p.kind = Picture::Kind::Web;
        p.url = QUrl(profilePhoto);
        return p;
    }
    // Any other text, such as a relative path, gives no picture.
    return p;
}

QByteArray rasterFormat(const QByteArray& bytes) {
    // Checks the bytes at offset at against magic. The length test keeps short input from matching
    // a prefix that runs past its end.
    const auto startsWith = [&bytes](QByteArrayView magic, qsizetype at = 0) {
        return bytes.size() >= at + magic.size() &&
               QByteArrayView(bytes).sliced(at).startsWith(magic);
    };
    if (startsWith("\x89PNG\r\n\x1a\n"))
        return "png";
    if (startsWith("\xff\xd8\xff"))
        return "jpeg";
    if (startsWith("GIF87a") || startsWith("GIF89a"))
        return "gif";
    // A "BM" run shorter than 26 bytes is refused outright.
    if (startsWith("BM") && bytes.size() >= 26)
        return "bmp";
    if (startsWith("RIFF") && startsWith("WEBP", 8))
        return "webp";
    if (startsWith(QByteArrayView("II*\0", 4)) || startsWith(QByteArrayView("MM\0*", 4)))
        return "tiff";
    return QByteArray();
}

Decoded decodeRaster(const QByteArray& bytes) {
    const QByteArray format = rasterFormat(bytes);
    if (format.isEmpty())
        return {QImage(), QStringLiteral("not a PNG, JPEG, GIF, BMP, WebP or TIFF picture")};
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    // Only the reader of the format found: no guess from the content, which could hand the bytes
    // to a reader of another format.
    QImageReader reader(&buffer, format);
    reader.setAutoDetectImageFormat(false);
    reader.setDecideFormatFromContent(false);
    // The limit is in megabytes, counting four bytes per pixel of the largest allowed picture.
    reader.setAllocationLimit(int(kMaxDecodedPixels * 4 / (1024 * 1024)));
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    if (size.isValid()) {
        // The header size is checked before any pixel is decoded, in 64 bits so the
        // width-times-height product cannot overflow.
        if (qint64(size.width()) * size.height() > kMaxDecodedPixels)
            return {QImage(), QStringLiteral("the picture has more than %1 pixels (%2 by %3)")
                                  .arg(kMaxDecodedPixels)
                                  .arg(size.width())
                                  .arg(size.height())};
        if (size.width() > kKeptSide || size.height() > kKeptSide)
            reader.setScaledSize(
                size.scaled(kKeptSide, kKeptSide, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    }
    QImage image = reader.read();
    if (image.isNull())
        return {QImage(), reader.errorString()};
    // Covers readers that gave no size beforehand or ignored the scaled size.
    if (image.width() > kKeptSide || image.height() > kKeptSide)
        image = image.scaled(kKeptSide, kKeptSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return {image, QString()};
}

} // namespace profile_avatar

namespace {

// Pictures loaded from the web during this run, by address (a few avatars at most).
QCache<QUrl, QImage>& webImages() {
    // QCache owns the inserted copies. At the default cost of 1 each, it keeps at most 16 pictures
    // and drops the least recently used.
    static QCache<QUrl, QImage> cache(16);
    return cache;
}

} // namespace

AvatarPicture::AvatarPicture(QQuickItem* parent)
    : QQuickPaintedItem(parent) {
    setAntialiasing(true);
}

AvatarPicture::~AvatarPicture() {
    // An exchange still running would otherwise call finished on a destroyed item.
    endFetch();
}

void AvatarPicture::setProfilePhoto(const QString& photo) {
    if (photo == profilePhoto_)
        return;
    profilePhoto_ = photo;
    // The state is taken before load() changes it, so the signals below fire only on a real
    // change.
    const bool hadPicture = hasPicture();
    const bool wasLoaded = loaded();
    load();
    emit profilePhotoChanged();
    if (hasPicture() != hadPicture)
        emit hasPictureChanged();
    if (loaded() != wasLoaded)
        emit loadedChanged();
}

void AvatarPicture::setUsername(const QString& name) {
    if (name == username_)
        return;
    username_ = name;
    emit usernameChanged();
}

void AvatarPicture::endFetch() {
    if (!fetch_)
        return;
    // Disconnecting first means an abort that still emits finished never reaches fetched.
    fetch_->disconnect(this);
    fetch_->abort();
    fetch_->deleteLater();
    fetch_ = nullptr;
}

void AvatarPicture::load() {
    // Bumping the serial invalidates every fetch and decode still under way, even ones that can no
    // longer be aborted.
    ++serial_;
    endFetch();
    picture_ = profile_avatar::choosePicture(profilePhoto_, build_config::avatarGeneratorDomain());
    // Cleared for each new photo, so a refusal applies only to the picture that failed.
    refused_ = false;
    image_ = QImage();
    switch (picture_.kind) {
    case profile_avatar::Picture::Kind::None:
        break;
    case profile_avatar::Picture::Kind::Memory:
        // The bytes are moved out, so picture_ keeps no copy while the decode runs.
        decode(std::exchange(picture_.bytes, QByteArray()));
        break;
    case profile_avatar::Picture::Kind::Web: {
        // A cached picture shows at once, with no fetch and no decode.
        if (const QImage* cached = webImages().object(picture_.url)) {
            image_ = *cached;
            break;
        }
        service::HttpRequest request;
        request.url = picture_.url;
        service::ExchangeLimits limits;
        limits.answerLimit = profile_avatar::kPictureAnswerLimit;
        limits.idle = profile_avatar::kPictureTimeout;
        limits.redirects = service::RedirectRule::NoLessSafe;
        auto* exchange =
            new service::HttpExchange(std::move(request), std::move(limits), nullptr, this);
        fetch_ = exchange;
        const int serial = serial_;
        connect(exchange, &service::HttpExchange::finished, this,
                [this, exchange, serial] { fetched(exchange, serial); });
        exchange->start();
        break;
    }
    }
    update();
}

void AvatarPicture::fetched(service::HttpExchange* exchange, int serial) {
    // Scheduled first, so the exchange is freed on every path, stale answers included.
    exchange->deleteLater();
    // Cleared only if it is still the current fetch; a newer load may already hold another one.
    if (fetch_ == exchange)
        fetch_ = nullptr;
    if (serial != serial_)
        return;
    // Anything but a whole 200 answer leaves the grey circle.
    service::Response answer = exchange->takeResult();
    if (answer.status == 200 && !answer.body.isEmpty())
        decode(std::move(answer.body));
}

void AvatarPicture::decode(QByteArray bytes) {
    auto* watcher = new QFutureWatcher<profile_avatar::Decoded>(this);
    const int serial = serial_;
    // The watcher is parented to the item, so it goes away with it. Connecting with this as
    // context stops the slot from running on a destroyed item.
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, serial] {
        watcher->deleteLater();
        decoded(watcher->result(), serial);
    });
    // Runs on the global thread pool. Only the result and the serial check come back on the item's
    // thread.
    watcher->setFuture(QtConcurrent::run(&profile_avatar::decodeRaster, std::move(bytes)));
}

void AvatarPicture::decoded(const profile_avatar::Decoded& result, int serial) {
    if (serial != serial_)
        return;
    if (result.image.isNull()) {
        // Only a bad in-memory picture is logged and refused; a web picture that fails to decode
        // quietly stays a grey circle.
        if (picture_.kind == profile_avatar::Picture::Kind::Memory) {
            debug_log::failure(lcScreens(),
                               QStringLiteral("Gagal mendekode avatar base64: ") + result.error);
            refused_ = true;
            emit hasPictureChanged();
            update();
        }
        return;
    }
    image_ = result.image;
    // Only decoded web pictures are cached; in-memory ones have no address to key on.
    if (picture_.kind == profile_avatar::Picture::Kind::Web)
        webImages().insert(picture_.url, new QImage(image_));
    emit loadedChanged();
    update();
}

void AvatarPicture::paint(QPainter* painter) {
    if (!hasPicture())
        return;
    const QRectF box = boundingRect();
    QPainterPath circle;
    circle.addEllipse(box);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    // The grey circle is painted first, so it shows while the picture loads and stays when the
    // picture fails.
    painter->fillPath(circle, QColor(0xFFEEEEEE));
    if (image_.isNull())
        return;
    // Cover the circle: the picture scaled to fill it, its middle kept.
    const QSizeF size = QSizeF(image_.size()).scaled(box.size(), Qt::KeepAspectRatioByExpanding);
    const QRectF target(box.center().x() - size.width() / 2, box.center().y() - size.height() / 2,
                        size.width(), size.height());
    painter->setClipPath(circle);
    painter->drawImage(target, image_);
}
