/*
 * Holds the profile form's values and sends only what differs from the signed-in user's record.
 * The fields are filled once when the dependencies attach, while the avatar name follows each
 * session change. validate sets all three field messages together, and changes compares each
 * trimmed field and the photo against the record. A picked local file becomes the photo as a data
 * URI. save awaits AuthProvider::updateProfile and touches the state afterwards only if it still
 * exists.
 */
#include "screens/edit_profile_screen/edit_profile_screen.h"

#include "screens/edit_profile_screen/profile_field_checks.h"
#include "screens/screen_services.h"
#include "service/api_envelope.h"
#include "utils/async.h"
#include "utils/build_config.h"
#include "utils/debug_log.h"
#include "utils/ecma_regex.h"
#include "widgets/messenger.h"

#include <QFile>
#include <QPointer>

namespace {

// The record's value under key as a text; nullopt when absent or null.
std::optional<QString> recordText(const boost::json::object* record, std::string_view key) {
    // Returns nullopt for a missing record, a missing key or a JSON null; any other value goes
    // through ApiEnvelope::textForm.
    if (!record)
        return std::nullopt;
    const boost::json::value* v = record->if_contains(key);
    if (!v || v->is_null())
        return std::nullopt;
    return ApiEnvelope::textForm(*v);
}

// Whether the record holds exactly this text under key (a missing key or another kind of value
// never equals a text).
bool recordHolds(const boost::json::object* record, std::string_view key, const QString& text) {
    if (!record)
        return false;
    const boost::json::value* v = record->if_contains(key);
    // Only a string counts, so a number or a missing key makes the field differ and changes()
    // sends it.
    return v && v->is_string() && ApiEnvelope::textForm(*v) == text;
}

} // namespace

EditProfileScreenState::EditProfileScreenState(QObject* parent)
    : QObject(parent) {}

EditProfileScreenState::EditProfileScreenState(Dependencies dependencies, QObject* parent)
    : EditProfileScreenState(parent) {
    attach(std::move(dependencies));
}

void EditProfileScreenState::classBegin() {
    // Nothing attaches when no services are found. The fields then stay empty, and save ends at
    // once for lack of an account holder.
    if (const ScreenServices* s = ScreenServices::of(this))
        attach({s->auth, s->messenger, build_config::disposableEmailDomains()});
}

void EditProfileScreenState::attach(Dependencies dependencies) {
    deps_ = std::move(dependencies);
    fillFromRecord();
    // The avatar's name follows the record; the fields were filled once.
    shownAvatarName_ = avatarName();
    // The name is compared with shownAvatarName_, so avatarNameChanged fires only when the name
    // itself differs.
    if (deps_.auth)
        connect(deps_.auth, &AuthProvider::sessionChanged, this, [this] {
            const QString name = avatarName();
            if (name == shownAvatarName_)
                return;
            shownAvatarName_ = name;
            emit avatarNameChanged();
        });
}

const boost::json::object* EditProfileScreenState::record() const {
    if (!deps_.auth || !deps_.auth->user())
        return nullptr;
    return &*deps_.auth->user();
}

void EditProfileScreenState::fillFromRecord() {
    const boost::json::object* user = record();
    // Without a record the fields keep their current values.
    if (!user)
        return;
    fullname_ = recordText(user, "fullname").value_or(QString());
    username_ = recordText(user, "username").value_or(QString());
    email_ = recordText(user, "email").value_or(QString());
    // The photo stays optional: nullopt marks a record with no photo, which profilePhotoForQml
    // turns into a QML null.
    profilePhoto_ = recordText(user, "profilePhoto");
}

void EditProfileScreenState::setFullname(const QString& text) {
    if (fullname_ == text)
        return;
    fullname_ = text;
    emit fullnameChanged();
}

void EditProfileScreenState::setUsername(const QString& text) {
    if (username_ == text)
        return;
    username_ = text;
    emit usernameChanged();
}

void EditProfileScreenState::setEmail(const QString& text) {
    if (email_ == text)
        return;
    email_ = text;
    emit emailChanged();
}

QString EditProfileScreenState::avatarName() const {
    const std::optional<QString> name = recordText(record(), "username");
    return name ? *name : QStringLiteral("User");
}

QVariant EditProfileScreenState::profilePhotoForQml() const {
    return profilePhoto_ ? QVariant(*profilePhoto_) : QVariant::fromValue(nullptr);
}

bool EditProfileScreenState::validate() {
    const QString fullnameError = profile_field_checks::fullNameError(fullname_);
    const QString usernameError = profile_field_checks::usernameError(username_);
    const QString emailError =
        profile_field_checks::emailError(email_, deps_.disposableEmailDomains);
    // All three checks run on every call, and one signal reports any change in their messages.
    if (fullnameError != fullnameError_ || usernameError != usernameError_ ||
        emailError != emailError_) {
        fullnameError_ = fullnameError;
        usernameError_ = usernameError;
        emailError_ = emailError;
        emit fieldErrorsChanged();
    }
    return fullnameError_.isEmpty() && usernameError_.isEmpty() && emailError_.isEmpty();
}

AuthProvider::ProfileUpdate EditProfileScreenState::changes() const {
    const boost::json::object* user = record();
    AuthProvider::ProfileUpdate update;
    const auto changed = [user](std::string_view key, const QString& text) {
        const QString trimmed = ecmaTrim(text);
        // A record holding "Ana" and a field of " Ana " trim to equal texts, so nothing is sent
        // for that key. An emptied field sends an empty text when the record holds any other
        // string.
        return recordHolds(user, key, trimmed) ? std::nullopt : std::optional(trimmed);
    };
    update.fullname = changed("fullname", fullname_);
    update.username = changed("username", username_);
    update.email = changed("email", email_);
    // A removal sends an empty text. Otherwise the photo is sent when it differs from the
    // record's, including a picked photo where the record had none.
    if (photoRemoved_) {
        update.profilePhoto = QString();
    } else if (profilePhoto_ != recordText(user, "profilePhoto")) {
        update.profilePhoto = profilePhoto_;
    }
    return update;
}

QString EditProfileScreenState::photoDataUri(const QByteArray& bytes) {
    // The prefix always names image/jpeg, whatever the file's bytes are.
    return QStringLiteral("data:image/jpeg;base64,") + QString::fromLatin1(bytes.toBase64());
}

void EditProfileScreenState::usePickedFile(const QUrl& file) {
    // A URL without a scheme is read as a local path, and any other scheme that is not a file
    // leaves the path empty.
    const QString path =
        file.isLocalFile() || file.scheme().isEmpty() ? file.toLocalFile() : QString();
    QString error;
    // The user reads the cause in Indonesian; the debug log keeps the system's text.
    QString cause = QStringLiteral("berkas tidak dapat dibaca");
    if (path.isEmpty()) {
        error = QStringLiteral("the chosen picture is not a local file");
        cause = QStringLiteral("gambar yang dipilih bukan berkas lokal");
    } else {
        QFile f(path);
        if (f.open(QIODevice::ReadOnly)) {
            const QByteArray bytes = f.readAll();
            // A read error after a successful open also falls through to the failure path.
            if (f.error() == QFileDevice::NoError) {
                profilePhoto_ = photoDataUri(bytes);
                photoRemoved_ = false;
                emit photoChanged();
                return;
            }
        }
        // Also reached when the open fails; cause then keeps its generic text.
        error = f.errorString();
    }
    debug_log::failure(lcScreens(), QStringLiteral("Error picking image: ") + error);
    if (deps_.messenger)
        deps_.messenger->showFailure(QStringLiteral("Gagal memilih gambar: ") + cause);
}

void EditProfileScreenState::removeImage() {
    // This is an empty text, not nullopt: hasPhoto turns false, and changes() sends the empty text
    // because photoRemoved_ is set.
    profilePhoto_ = QString();
    photoRemoved_ = true;
    emit photoChanged();
}

void EditProfileScreenState::setSaving(bool saving) {
    if (isSaving_ == saving)
        return;
    isSaving_ = saving;
    emit savingChanged();
}

void EditProfileScreenState::startSave() {
    // Only the flag is checked here; save sets it after validation passes.
    if (isSaving_)
        return;
    async::startDetached(save(), QStringLiteral("Failed to save the profile: "));
}

QCoro::Task<void> EditProfileScreenState::save() {
    // A failed check shows the messages and ends without calling the account holder.
    if (!validate() || !deps_.auth)
        co_return;
    // The QPointers and the copied auth pointer let the code after the await detect a destroyed
    // state or messenger.
    const QPointer<EditProfileScreenState> self(this);
    const QPointer<Messenger> messenger(deps_.messenger);
    setSaving(true);
    AuthProvider* auth = deps_.auth;
    AuthProvider::ProfileUpdate update = changes();
    const AccountResult result = co_await auth->updateProfile(std::move(update));
    if (!self)
        co_return;
    // Cleared before the messages and closeRequested, so the page sees that the save has finished.
    setSaving(false);
    if (result.success()) {
        if (messenger)
            messenger->showSuccess(QStringLiteral("Profil berhasil diperbarui!"));
        emit closeRequested();
    } else if (messenger) {
        // An empty result message falls back to a generic failure text.
        const QString message = result.message();
        messenger->showFailure(message.isEmpty() ? QStringLiteral("Gagal memperbarui profil")
                                                 : message);
    }
}
