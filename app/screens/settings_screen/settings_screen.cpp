/*
 * Backs the settings screen: getters read the reader settings, the storage path and the key place
 * straight from the attached holders, and setters forward every change to them without keeping a
 * copy. The holders come from the engine's ScreenServices in classBegin or from a test's
 * Dependencies, and attach() turns each holder's change signal into the matching notify signal so
 * QML rereads. Without a holder, its getters return empty values and its setters do nothing.
 * Folder changes run as detached coroutines that check the state through a QPointer after each
 * await, because the screen may be gone by then.
 */
#include "screens/settings_screen/settings_screen.h"

#include "platform/directories.h"
#include "platform/secure_store.h"
#include "providers/database_provider.h"
#include "providers/settings_provider.h"
#include "screens/screen_services.h"
#include "utils/async.h"
#include "utils/debug_log.h"
#include "utils/ecma_regex.h"
#include "widgets/messenger.h"

#include <QDir>
#include <QPointer>

#include <cmath>
#include <utility>

namespace {

// The order matches themeLabels and setThemeMode's index.
const QStringList kThemeNames = {"system", "light", "dark"};

// Takes the current value as the shown one; true when it differs from what was shown.
template <typename T> bool takeIfDiffers(T& shown, T current) {
    // Lets setters emit only on a real change, so setPathDialogOpen(false) twice emits once.
    if (shown == current)
        return false;
    shown = std::move(current);
    return true;
}

} // namespace

// The default folder text is filled before QML completes; componentComplete computes it again.
SettingsScreenState::SettingsScreenState(QObject* parent)
    : QObject(parent) {
    updateDefaultFolderText();
}

SettingsScreenState::SettingsScreenState(Dependencies dependencies, QObject* parent)
    : SettingsScreenState(parent) {
    attach(dependencies);
}

SettingsScreenState::~SettingsScreenState() = default;

// Runs before QML sets any property; with no services found nothing is attached.
void SettingsScreenState::classBegin() {
    if (const ScreenServices* s = ScreenServices::of(this))
        attach({s->settings, s->database, s->messenger, s->store});
}

// A null holder gets no connection, and its getters fall back to empty values.
void SettingsScreenState::attach(Dependencies dependencies) {
    deps_ = dependencies;
    // Each setting of the holders has its own signal; the bookmarks' changes do not reach here.
    if (deps_.settings) {
        connect(deps_.settings, &SettingsProvider::themeModeChanged, this,
                &SettingsScreenState::themeChanged);
        connect(deps_.settings, &SettingsProvider::fontNameChanged, this,
                &SettingsScreenState::fontChanged);
        connect(deps_.settings, &SettingsProvider::fontSizeChanged, this,
                &SettingsScreenState::fontSizeChanged);
        connect(deps_.settings, &SettingsProvider::pushNotificationsChanged, this,
                &SettingsScreenState::pushNotificationsChanged);
    }
    if (deps_.store)
        connect(deps_.store, &SecureStore::keyPlaceChanged, this,
                &SettingsScreenState::keyPlaceChanged);
    if (deps_.database)
        connect(deps_.database, &DatabaseProvider::customStoragePathChanged, this, [this] {
            updateDefaultFolderText();
            emit storageFolderChanged();
        });
}

QString SettingsScreenState::keyPlaceText() const {
    if (!deps_.store)
        return QString();
    // Unknown falls through to the empty text, like a missing store.
    switch (deps_.store->keyPlace()) {
    case SecureStore::KeyPlace::KeyService:
        return QStringLiteral("Di layanan kunci sistem (keyring) komputer ini.");
    case SecureStore::KeyPlace::KeyFile:
        // The key file's path uses the platform's separators, e.g. backslashes on Windows.
        return QStringLiteral("Di berkas %1, yang hanya dapat dibuka oleh akun Anda di komputer "
                              "ini.")
            .arg(QDir::toNativeSeparators(deps_.store->keyFile()));
    case SecureStore::KeyPlace::Unknown:
        break;
    }
    return QString();
}

QString SettingsScreenState::themeModeName() const {
    return deps_.settings ? deps_.settings->themeModeName() : QString();
}

int SettingsScreenState::themeIndex() const {
    // The result is -1 when the name is another one or the holder is missing, because the name is
    // then empty.
    return int(kThemeNames.indexOf(themeModeName()));
}

QString SettingsScreenState::fontName() const {
    return deps_.settings ? deps_.settings->fontName() : QString();
}

int SettingsScreenState::fontIndex() const {
    return int(fontChoiceValues().indexOf(fontName()));
}

QStringList SettingsScreenState::fontLabels() const {
    return fontChoiceLabels();
}

double SettingsScreenState::fontSize() const {
    return deps_.settings ? deps_.settings->fontSize() : 0.0;
}

bool SettingsScreenState::pushNotifications() const {
    return deps_.settings && deps_.settings->pushNotifications();
}

bool SettingsScreenState::hasCustomFolder() const {
    if (!deps_.database)
        return false;
    // A set path that isEcmaBlank accepts counts as no custom folder, like an unset one.
    const std::optional<QString> path = deps_.database->customStoragePath();
    return path && !isEcmaBlank(*path);
}

QString SettingsScreenState::storageTitle() const {
    // hasCustomFolder has already confirmed the database holder and a set path.
    if (hasCustomFolder())
        return QStringLiteral("Kustom: ") + *deps_.database->customStoragePath();
    return QStringLiteral("Default: Aktif (Multi-folder)");
}

void SettingsScreenState::setPathDialogOpen(bool open) {
    if (takeIfDiffers(pathDialogOpen_, open))
        emit pathDialogOpenChanged();
}

void SettingsScreenState::setApplying(bool applying) {
    if (takeIfDiffers(applying_, applying))
        emit applyingChanged();
}

void SettingsScreenState::setThemeMode(int index) {
    // Out-of-range indexes, e.g. -1 or 3, are ignored.
    if (deps_.settings && index >= 0 && index < kThemeNames.size())
        deps_.settings->changeThemeMode(kThemeNames[index]);
}

void SettingsScreenState::setFontChoice(int index) {
    // Values and labels share index order, so index 1 stores "Roboto" while showing "Roboto
    // (Sans)".
    const QStringList values = fontChoiceValues();
    if (deps_.settings && index >= 0 && index < values.size())
        deps_.settings->changeFontName(values[index]);
}

void SettingsScreenState::setFontSize(double size) {
    if (deps_.settings)
        deps_.settings->changeFontSize(size);
}

void SettingsScreenState::setPushNotifications(bool enabled) {
    if (deps_.settings)
        deps_.settings->changePushNotifications(enabled);
}

void SettingsScreenState::resetStorageFolder() {
    async::startDetached(resetToDefault(), QStringLiteral("Failed to reset the storage folder: "));
}

QCoro::Task<void> SettingsScreenState::resetToDefault() {
    // Taken before the await, so the state's destruction during the reset can be seen afterwards.
    const QPointer<SettingsScreenState> self(this);
    DatabaseProvider* database = deps_.database;
    if (!database)
        co_return;
    // An empty optional asks the database to drop its custom path.
    const std::optional<QString> none;
    co_await database->setCustomStoragePath(none);
    // A reset while the dialog is already closed ends quietly: no close signal and no message.
    if (!self || !pathDialogOpen_)
        co_return;
    // QML closes the dialog on this signal; the flag is cleared here as well, so it does not wait
    // for the screen to write it back.
    emit closePathDialog();
    setPathDialogOpen(false);
    if (deps_.messenger)
        deps_.messenger->showText(QStringLiteral("Lokasi folder dikembalikan ke default."));
}

void SettingsScreenState::folderChosen(const QUrl& folder) {
    // An empty URL is the chooser's cancel.
    if (folder.isEmpty())
        return; // cancelled: nothing changes
    // A non-local URL, e.g. a content address, gives no path, so it is reported as a chooser
    // failure.
    if (!folder.isLocalFile()) {
        folderChooserFailed(QStringLiteral("the chosen folder is not a local folder: ") +
                                folder.toDisplayString(),
                            QStringLiteral("folder yang dipilih bukan folder lokal"));
        return;
    }
    async::startDetached(pickAndSaveDirectory(folder.toLocalFile()),
                         QStringLiteral("Error picking directory: "));
}

void SettingsScreenState::folderChooserFailed(const QString& error, const QString& cause) {
    // The technical error goes only to the debug log; the user sees the cause, or a general line
    // when the cause is empty.
    debug_log::failure(lcScreens(), QStringLiteral("Error picking directory: ") + error);
    if (deps_.messenger)
        deps_.messenger->showFailure(
            QStringLiteral("Gagal memilih folder: ") +
            (cause.isEmpty() ? QStringLiteral("pemilih folder tidak dapat digunakan") : cause));
}

QCoro::Task<void> SettingsScreenState::pickAndSaveDirectory(QString path) {
    DatabaseProvider* database = deps_.database;
    // An empty path or a missing database ends before the progress flag is set, so no progress
    // dialog appears.
    if (path.isEmpty() || !database)
        co_return;
    const QPointer<SettingsScreenState> self(this);
    setApplying(true);
    const std::optional<QString> chosen = path;
    const bool taken = co_await database->setCustomStoragePath(chosen);
    // After the state's destruction nothing is touched, not even the applying flag.
    if (!self)
        co_return;
    setApplying(false);
    // A false result means the folder was refused: the refused-folder dialog opens with the path.
    if (!taken)
        emit folderRefused(refusedFolderText(path));
    else if (deps_.messenger)
        deps_.messenger->showSuccess(
            QStringLiteral("Lokasi folder penyimpanan berhasil diubah ke: ") + path);
}

QStringList SettingsScreenState::fontChoiceLabels() {
    return {"Times New Roman", "Roboto (Sans)", "Courier New (Mono)"};
}

QStringList SettingsScreenState::fontChoiceValues() {
    return {"Times New Roman", "Roboto", "Courier New"};
}

QString SettingsScreenState::fontSizeTextFor(double size) {
    // Non-finite sizes show as "0 pt"; otherwise the fraction is cut toward zero, so 14.9 gives
    // "14 pt" and -2.5 gives "-2 pt".
    const double whole = std::isfinite(size) ? std::trunc(size) : 0.0;
    return QString::number(qint64(whole)) + QStringLiteral(" pt");
}

QString SettingsScreenState::defaultFolderTextFor(const QString& baseFolder) {
    QString path = baseFolder;
    // E.g. "/storage/emulated/0/Android/data/app/files" becomes
    // "/storage/emulated/0/Android/media/app/regulations".
    path.replace(QLatin1String("Android/data"), QLatin1String("Android/media"));
    path.remove(QLatin1String("/files"));
    return path + QStringLiteral("/regulations");
}

QString SettingsScreenState::refusedFolderText(const QString& path) {
    return QStringLiteral("Aplikasi gagal menulis data ke folder \"") + path +
           QStringLiteral("\". Hal ini disebabkan oleh pembatasan keamanan Android (Scoped "
                          "Storage) pada Android 10+.\n\nSilakan pilih folder di dalam direktori "
                          "penyimpanan yang diizinkan (seperti Documents atau Download yang telah "
                          "diberi izin akses).");
}

void SettingsScreenState::updateDefaultFolderText() {
    QString base;
    // A throwing lookup of the external storage folder counts as an empty one, so the documents
    // folder is tried next.
    try {
        base = directories::externalStorageDir();
    } catch (const std::exception&) {
    }
    if (base.isEmpty())
        base = directories::documentsDir();
    // With neither folder known, the text is the loading placeholder.
    const QString text = base.isEmpty() ? QStringLiteral("Memuat...") : defaultFolderTextFor(base);
    // The repeat in componentComplete emits nothing if the text is unchanged.
    if (takeIfDiffers(defaultFolderText_, text))
        emit defaultFolderTextChanged();
}
