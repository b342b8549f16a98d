#pragma once

#include "service/service_client.h"

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickPaintedItem>
#include <QString>
#include <QUrl>

#include <array>
#include <chrono>

namespace service {
class HttpExchange;
}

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

// The largest photo taken from a web address, counted as it arrives: the limit of the profile
// answer, which may hold the same photo as a data URI.
inline constexpr qint64 kPictureAnswerLimit = service::kAnswerLimit;
// The inactivity deadline of loading one.
inline constexpr std::chrono::milliseconds kPictureTimeout{15000};
// The largest picture decoded (in pixels, 64 MiB at four bytes each), and the largest side one
// is kept at once decoded (avatars are drawn at most 120 pixels wide, twice that on a dense
// screen).
inline constexpr qint64 kMaxDecodedPixels = 4096 * 4096;
inline constexpr int kKeptSide = 512;

// The raster format bytes are in, by their first bytes: "png", "jpeg", "gif", "bmp", "webp" or
// "tiff"; empty for anything else (SVG and every other format that can refer to files or other
// addresses, text, broken bytes).
QByteArray rasterFormat(const QByteArray& bytes);

struct Decoded {
    QImage image; // null when the bytes gave no picture
    QString error;
};

// The picture in bytes, decoded only by the reader of its raster format (rasterFormat), never
// larger than kMaxDecodedPixels and kept at most kKeptSide on its longer side. Pure work on the
// bytes given: it runs on a worker thread and opens nothing.
Decoded decodeRaster(const QByteArray& bytes);

} // namespace profile_avatar

// The face of a ProfileAvatar: with a picture, the picture cut to a circle that fills the item,
// over light grey (0xFFEEEEEE) while it loads or decodes, and when a web address gives none;
// without one it paints nothing and the QML draws initial on backgroundColor. A data URI whose
// bytes are no raster picture counts as no picture (the initial), with the debug line of an
// undecodable one. Web pictures are loaded with a limit on their size (kPictureAnswerLimit) and a
// deadline, and kept for the run once decoded, so the avatars of one address load it once.
// Decoding runs on a worker thread.
class AvatarPicture : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(
        QString profilePhoto READ profilePhoto WRITE setProfilePhoto NOTIFY profilePhotoChanged)
    Q_PROPERTY(bool hasPicture READ hasPicture NOTIFY hasPictureChanged)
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
    bool hasPicture() const {
        return picture_.kind != profile_avatar::Picture::Kind::None && !refused_;
    }
    // The picture can be drawn (decoded, or loaded from the web and decoded).
    bool loaded() const { return !image_.isNull(); }

    void paint(QPainter* painter) override;

signals:
    void profilePhotoChanged();
    void hasPictureChanged();
    void loadedChanged();
    void usernameChanged();

private:
    void load();
    void fetched(service::HttpExchange* exchange, int serial);
    void decode(QByteArray bytes);
    void decoded(const profile_avatar::Decoded& result, int serial);
    void endFetch();

    QString profilePhoto_;
    QString username_;
    profile_avatar::Picture picture_;
    bool refused_ = false; // the data URI's bytes are no picture
    QImage image_;
    int serial_ = 0; // counts the photos set: a late result of an earlier one is dropped
    QPointer<service::HttpExchange> fetch_;
};
