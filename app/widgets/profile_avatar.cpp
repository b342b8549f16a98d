#include "widgets/profile_avatar.h"

#include "utils/build_config.h"
#include "utils/debug_log.h"
#include "utils/ecma_regex.h"

#include <QCache>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPainter>
#include <QPainterPath>
#include <QQmlContext>

namespace profile_avatar {

const std::array<QColor, 8>& palette() {
    static const std::array<QColor, 8> colours = {
        QColor(0xFFDB4437), QColor(0xFF4285F4), QColor(0xFFF4B400), QColor(0xFF0F9D58),
        QColor(0xFF8E24AA), QColor(0xFFE65100), QColor(0xFF00695C), QColor(0xFFD81B60)};
    return colours;
}

QString displayName(const QString& username) {
    const QString name = ecmaTrim(username);
    return name.isEmpty() ? QStringLiteral("T") : name;
}

QString initial(const QString& username) {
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
        const QString encoded = profilePhoto.mid(profilePhoto.lastIndexOf(marker) + marker.size());
        const QByteArray::FromBase64Result decoded = QByteArray::fromBase64Encoding(
            encoded.toLatin1(),
            QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
        bool latin1 = true;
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
        if (!generatorDomain.isEmpty() && profilePhoto.contains(generatorDomain))
            return p;
        p.kind = Picture::Kind::Web;
        p.url = QUrl(profilePhoto);
        return p;
    }
    return p;
}

} // namespace profile_avatar

namespace {

// Pictures loaded from the web during this run, by address (a few avatars at most).
QCache<QUrl, QImage>& webImages() {
    static QCache<QUrl, QImage> cache(16);
    return cache;
}

} // namespace

AvatarPicture::AvatarPicture(QQuickItem* parent)
    : QQuickPaintedItem(parent) {
    setAntialiasing(true);
}

AvatarPicture::~AvatarPicture() {
    if (reply_)
        reply_->abort();
}

void AvatarPicture::setProfilePhoto(const QString& photo) {
    if (photo == profilePhoto_)
        return;
    profilePhoto_ = photo;
    const bool wasLoaded = loaded();
    load();
    emit profilePhotoChanged();
    if (loaded() != wasLoaded)
        emit loadedChanged();
}

void AvatarPicture::setUsername(const QString& name) {
    if (name == username_)
        return;
    username_ = name;
    emit usernameChanged();
}

void AvatarPicture::load() {
    if (reply_) {
        reply_->abort();
        reply_ = nullptr;
    }
    picture_ = profile_avatar::choosePicture(profilePhoto_, build_config::avatarGeneratorDomain());
    image_ = QImage();
    switch (picture_.kind) {
    case profile_avatar::Picture::Kind::None:
        break;
    case profile_avatar::Picture::Kind::Memory:
        image_ = QImage::fromData(picture_.bytes);
        break;
    case profile_avatar::Picture::Kind::Web:
        if (const QImage* cached = webImages().object(picture_.url)) {
            image_ = *cached;
            break;
        }
        if (QQmlEngine* engine = qmlEngine(this); engine && engine->networkAccessManager()) {
            QNetworkRequest request(picture_.url);
            request.setTransferTimeout(15000);
            reply_ = engine->networkAccessManager()->get(request);
            const QUrl url = picture_.url;
            connect(reply_, &QNetworkReply::finished, this, [this, url] { webImageArrived(url); });
        }
        break;
    }
    update();
}

void AvatarPicture::webImageArrived(const QUrl& url) {
    QNetworkReply* reply = qobject_cast<QNetworkReply*>(sender());
    if (!reply)
        return;
    reply->deleteLater();
    if (reply != reply_)
        return;
    reply_ = nullptr;
    if (reply->error() != QNetworkReply::NoError)
        return;
    const QImage image = QImage::fromData(reply->readAll());
    if (image.isNull())
        return;
    webImages().insert(url, new QImage(image));
    image_ = image;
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
