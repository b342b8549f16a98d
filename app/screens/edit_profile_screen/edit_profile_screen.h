#pragma once

#include "providers/auth_provider.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QQmlEngine>
#include <QQmlParserStatus>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>

#include <boost/json.hpp>

#include <optional>

class Messenger;

// The state of the profile editing screen ("/edit-profile"): the full name, user name and e-mail
// fields filled once from the signed-in user's record, the photo (the record's, a picked file as
// a data URI, or removed), and the save that sends only what differs from the record through
// AuthProvider::updateProfile. A successful save shows its message and asks the page to close;
// a failed one keeps every edited value.
class EditProfileScreenState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    // Declared like the sign-in and report forms (a field, its message, a busy flag), but with
    // fields, checks and a save of its own: nothing but the declarations is alike.
    Q_PROPERTY(QString fullname READ fullname WRITE setFullname NOTIFY fullnameChanged)
    Q_PROPERTY(QString username READ username WRITE setUsername NOTIFY usernameChanged)
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY emailChanged)
    // The messages of the last check; they change together.
    Q_PROPERTY(QString fullnameError READ fullnameError NOTIFY fieldErrorsChanged)
    Q_PROPERTY(QString usernameError READ usernameError NOTIFY fieldErrorsChanged)
    Q_PROPERTY(QString emailError READ emailError NOTIFY fieldErrorsChanged)
    // A text, or null when the record had no photo.
    Q_PROPERTY(QVariant profilePhoto READ profilePhotoForQml NOTIFY photoChanged)
    Q_PROPERTY(bool hasPhoto READ hasPhoto NOTIFY photoChanged)
    Q_PROPERTY(bool photoRemoved READ photoRemoved NOTIFY photoChanged)
    Q_PROPERTY(bool isSaving READ isSaving NOTIFY savingChanged)
    // The name the avatar is drawn for: the current record's "username", or "User".
    Q_PROPERTY(QString avatarName READ avatarName NOTIFY avatarNameChanged)
public:
    struct Dependencies {
        AuthProvider* auth = nullptr;
        Messenger* messenger = nullptr;
        QStringList disposableEmailDomains;
    };

    // The screen's QML: the state takes the application's account holder and messages handed to
    // its engine when QML begins to build it (classBegin), and fills the fields then.
    explicit EditProfileScreenState(QObject* parent = nullptr);
    // On the given ones (tests).
    explicit EditProfileScreenState(Dependencies dependencies, QObject* parent = nullptr);

    QString fullname() const { return fullname_; }
    QString username() const { return username_; }
    QString email() const { return email_; }
    void setFullname(const QString& text);
    void setUsername(const QString& text);
    void setEmail(const QString& text);
    QString fullnameError() const { return fullnameError_; }
    QString usernameError() const { return usernameError_; }
    QString emailError() const { return emailError_; }
    const std::optional<QString>& profilePhoto() const { return profilePhoto_; }
    bool hasPhoto() const { return profilePhoto_ && !profilePhoto_->isEmpty(); }
    bool photoRemoved() const { return photoRemoved_; }
    bool isSaving() const { return isSaving_; }
    QString avatarName() const;

    // Runs the checks of the fields that changed (those a save would send) and shows their
    // messages; true when all pass.
    bool validate();
    // What a save would send now: each field's trimmed text unless it equals the record's value,
    // the photo unless it equals the record's (an empty text after a removal).
    AuthProvider::ProfileUpdate changes() const;

    // The file the image chooser returned: pickFile(), not awaited.
    Q_INVOKABLE void usePickedFile(const QUrl& file);
    // The picture in the file, fitted and encoded on a worker (profile_photo.h), becomes the
    // photo. A file that gives no picture writes the debug line "Error picking image: <error>"
    // and, while the state lives, shows the red message "Gagal memilih gambar: <error>"; the
    // photo stays as it was. Of picks that overlap, the last one counts.
    QCoro::Task<void> pickFile(QUrl file);
    // "Hapus Foto".
    Q_INVOKABLE void removeImage();
    // "SIMPAN PERUBAHAN": save(), not awaited. Ignored while a save runs.
    Q_INVOKABLE void startSave();
    // Validates, then awaits the update; on success shows "Profil berhasil diperbarui!" and emits
    // closeRequested, otherwise shows the result's message on red. Nothing happens after the wait
    // once the state is gone.
    QCoro::Task<void> save();

signals:
    void fullnameChanged();
    void usernameChanged();
    void emailChanged();
    void fieldErrorsChanged();
    void photoChanged();
    void savingChanged();
    void avatarNameChanged();
    // A save succeeded: the page pops itself.
    void closeRequested();

protected:
    // QML's: the application's services handed to its engine.
    void classBegin() override;
    void componentComplete() override {}

private:
    void attach(Dependencies dependencies);
    void fillFromRecord();
    QVariant profilePhotoForQml() const;
    const boost::json::object* record() const;
    void setSaving(bool saving);

    Dependencies deps_;
    QString fullname_;
    QString username_;
    QString email_;
    QString fullnameError_;
    QString usernameError_;
    QString emailError_;
    std::optional<QString> profilePhoto_;
    bool photoRemoved_ = false;
    bool isSaving_ = false;
    // The number of the last pick started.
    int pickSerial_ = 0;
    // The avatar's name as last notified (the holder's session signal also carries the token, the
    // other fields of the record and the start and end of its operations).
    QString shownAvatarName_;
};
