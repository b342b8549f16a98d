#include "screens/settings_screen/settings_screen.h"

#include "app_state.h"
#include "platform/directories.h"
#include "providers/database_provider.h"
#include "providers/settings_provider.h"
#include "utils/async.h"
#include "utils/debug_log.h"
#include "utils/ecma_regex.h"
#include "widgets/messenger.h"

#include <QPointer>

#include <cmath>
#include <utility>

namespace {

SettingsScreenState::Dependencies applicationDependencies() {
    return {AppState::get<SettingsProvider>(), AppState::get<DatabaseProvider>(),
            Messenger::instance()};
}

const QStringList kThemeNames = {"system", "light", "dark"};

// Takes the current value as the shown one; true when it differs from what was shown.
template <typename T> bool takeIfDiffers(T& shown, T current) {
    if (shown == current)
        return false;
    shown = std::move(current);
    return true;
}

} // namespace

SettingsScreenState::SettingsScreenState(QObject* parent)
    : SettingsScreenState(applicationDependencies(), parent) {}

SettingsScreenState::SettingsScreenState(Dependencies dependencies, QObject* parent)
    : QObject(parent)
    , deps_(dependencies) {
    shown_ = {themeModeName(), fontName(), fontSize(), pushNotifications(), storageTitle()};
    for (auto setting :
         {&SettingsProvider::themeModeChanged, &SettingsProvider::fontNameChanged,
          &SettingsProvider::fontSizeChanged, &SettingsProvider::pushNotificationsChanged})
        connect(deps_.settings, setting, this, &SettingsScreenState::readerSettingsChanged);
    connect(deps_.database, &DatabaseProvider::customStoragePathChanged, this, [this] {
        updateDefaultFolderText();
        storageFolderMayHaveChanged();
    });
    updateDefaultFolderText();
}

SettingsScreenState::~SettingsScreenState() = default;

void SettingsScreenState::readerSettingsChanged() {
    if (takeIfDiffers(shown_.themeModeName, themeModeName()))
        emit themeChanged();
    if (takeIfDiffers(shown_.fontName, fontName()))
        emit fontChanged();
    if (takeIfDiffers(shown_.fontSize, fontSize()))
        emit fontSizeChanged();
    if (takeIfDiffers(shown_.pushNotifications, pushNotifications()))
        emit pushNotificationsChanged();
}

void SettingsScreenState::storageFolderMayHaveChanged() {
    // The title names the custom folder, so it differs whenever hasCustomFolder or the path does.
    if (takeIfDiffers(shown_.storageTitle, storageTitle()))
        emit storageFolderChanged();
}

QString SettingsScreenState::themeModeName() const {
    return deps_.settings->themeModeName();
}

int SettingsScreenState::themeIndex() const {
    return int(kThemeNames.indexOf(themeModeName()));
}

QString SettingsScreenState::fontName() const {
    return deps_.settings->fontName();
}

int SettingsScreenState::fontIndex() const {
    return int(fontChoiceValues().indexOf(fontName()));
}

QStringList SettingsScreenState::fontLabels() const {
    return fontChoiceLabels();
}

double SettingsScreenState::fontSize() const {
    return deps_.settings->fontSize();
}

bool SettingsScreenState::pushNotifications() const {
    return deps_.settings->pushNotifications();
}

bool SettingsScreenState::hasCustomFolder() const {
    const std::optional<QString> path = deps_.database->customStoragePath();
    return path && !isEcmaBlank(*path);
}

QString SettingsScreenState::storageTitle() const {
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
    if (index >= 0 && index < kThemeNames.size())
        deps_.settings->changeThemeMode(kThemeNames[index]);
}

void SettingsScreenState::setFontChoice(int index) {
    const QStringList values = fontChoiceValues();
    if (index >= 0 && index < values.size())
        deps_.settings->changeFontName(values[index]);
}

void SettingsScreenState::setFontSize(double size) {
    deps_.settings->changeFontSize(size);
}

void SettingsScreenState::setPushNotifications(bool enabled) {
    deps_.settings->changePushNotifications(enabled);
}

void SettingsScreenState::resetStorageFolder() {
    async::startDetached(resetToDefault(), QStringLiteral("Failed to reset the storage folder: "));
}

QCoro::Task<void> SettingsScreenState::resetToDefault() {
    const QPointer<SettingsScreenState> self(this);
    DatabaseProvider* database = deps_.database;
    const std::optional<QString> none;
    co_await database->setCustomStoragePath(none);
    if (!self || !pathDialogOpen_)
        co_return;
    emit closePathDialog();
    setPathDialogOpen(false);
    deps_.messenger->showText(QStringLiteral("Lokasi folder dikembalikan ke default."));
}

void SettingsScreenState::folderChosen(const QUrl& folder) {
    if (folder.isEmpty())
        return; // cancelled: nothing changes
    if (!folder.isLocalFile()) {
        folderChooserFailed(QStringLiteral("the chosen folder is not a local folder: ") +
                            folder.toDisplayString());
        return;
    }
    async::startDetached(pickAndSaveDirectory(folder.toLocalFile()),
                         QStringLiteral("Error picking directory: "));
}

void SettingsScreenState::folderChooserFailed(const QString& error) {
    debug_log::failure(lcScreens(), QStringLiteral("Error picking directory: ") + error);
    deps_.messenger->showFailure(QStringLiteral("Gagal memilih folder: ") + error);
}

QCoro::Task<void> SettingsScreenState::pickAndSaveDirectory(QString path) {
    if (path.isEmpty())
        co_return;
    const QPointer<SettingsScreenState> self(this);
    DatabaseProvider* database = deps_.database;
    setApplying(true);
    const std::optional<QString> chosen = path;
    const bool taken = co_await database->setCustomStoragePath(chosen);
    if (!self)
        co_return;
    setApplying(false);
    if (taken)
        deps_.messenger->showSuccess(
            QStringLiteral("Lokasi folder penyimpanan berhasil diubah ke: ") + path);
    else
        emit folderRefused(refusedFolderText(path));
}

QStringList SettingsScreenState::fontChoiceLabels() {
    return {"Times New Roman", "Roboto (Sans)", "Courier New (Mono)"};
}

QStringList SettingsScreenState::fontChoiceValues() {
    return {"Times New Roman", "Roboto", "Courier New"};
}

QString SettingsScreenState::fontSizeTextFor(double size) {
    const double whole = std::isfinite(size) ? std::trunc(size) : 0.0;
    return QString::number(qint64(whole)) + QStringLiteral(" pt");
}

QString SettingsScreenState::defaultFolderTextFor(const QString& baseFolder) {
    QString path = baseFolder;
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
    try {
        base = directories::externalStorageDir();
    } catch (const std::exception&) {
    }
    if (base.isEmpty())
        base = directories::documentsDir();
    const QString text = base.isEmpty() ? QStringLiteral("Memuat...") : defaultFolderTextFor(base);
    if (takeIfDiffers(defaultFolderText_, text))
        emit defaultFolderTextChanged();
}
