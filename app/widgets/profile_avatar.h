#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickPaintedItem>
#include <QString>
#include <QUrl>

#include <array>

class QNetworkReply;

// The user's avatar: the photo the service gives (a data URI or a web address), or else the
// capital initial of the user name on one of eight colours. The colour depends only on the name,
// so one name has one colour on every run.
namespace profile_avatar {

// The palette, in order.
const std::array<QColor, 8>& palette();

// The name the avatar is drawn for: the user name trimmed, or "T" when that is empty.
QString displayName(const QString& username);
// The first character of displayName, in upper case.
QString initial(const QString& username);
// A deterministic hash of a text (the same on every run and platform): the 32-bit
// h = 31 * h + code unit over its UTF-16 code units, read as a signed number.
qint32 nameHash(const QString& text);
// The palette entry at |nameHash(displayName lower-cased)| mod 8.
int paletteIndex(const QString& username);
QColor backgroundColor(const QString& username);

// Where the picture comes from.
struct Picture {
    enum class Kind {
        None,   // the initial on its colour
        Memory, // decoded bytes of a data URI
        Web,    // an address to load
    };
    Kind kind = Kind::None;
    QByteArray bytes;
    QUrl url;
};

// The picture of a profile photo: a text starting with "data:image/" and holding "base64," is
// decoded from after its last "base64," (standard Base64; a failure writes the debug line
// "Gagal mendekode avatar base64: <error>" and gives no picture); a text starting with "http" is
// loaded from, unless it contains generatorDomain; anything else (empty included) gives none.
Picture choosePicture(const QString& profilePhoto, const QString& generatorDomain);

} // namespace profile_avatar

// The face of a ProfileAvatar: with a picture, the picture cut to a circle that fills the item,
// over light grey (0xFFEEEEEE) while it loads or when it cannot be shown; without one it paints
// nothing and the QML draws initial on backgroundColor. Web pictures are loaded with the QML
// engine's network access and kept for the run, so the avatars of one address load it once.
class AvatarPicture : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(
        QString profilePhoto READ profilePhoto WRITE setProfilePhoto NOTIFY profilePhotoChanged)
    Q_PROPERTY(bool hasPicture READ hasPicture NOTIFY profilePhotoChanged)
    Q_PROPERTY(bool loaded READ loaded NOTIFY loadedChanged)
    Q_PROPERTY(QString username READ username WRITE setUsername NOTIFY usernameChanged)
    Q_PROPERTY(QString initial READ initial NOTIFY usernameChanged)
    Q_PROPERTY(QColor backgroundColor READ backgroundColor NOTIFY usernameChanged)
public:
    explicit AvatarPicture(QQuickItem* parent = nullptr);
    ~AvatarPicture() override;

    QString profilePhoto() const { return profilePhoto_; }
    void setProfilePhoto(const QString& photo);
    QString username() const { return username_; }
    void setUsername(const QString& name);
    QString initial() const { return profile_avatar::initial(username_); }
    QColor backgroundColor() const { return profile_avatar::backgroundColor(username_); }
    bool hasPicture() const { return picture_.kind != profile_avatar::Picture::Kind::None; }
    // The picture can be drawn (decoded, or loaded from the web).
    bool loaded() const { return !image_.isNull(); }

    void paint(QPainter* painter) override;

signals:
    void profilePhotoChanged();
    void loadedChanged();
    void usernameChanged();

private:
    void load();
    void webImageArrived(const QUrl& url);

    QString profilePhoto_;
    QString username_;
    profile_avatar::Picture picture_;
    QImage image_;
    QPointer<QNetworkReply> reply_;
};
