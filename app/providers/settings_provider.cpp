/*
 * Loads the reader settings and the bookmark list from the secure store once, starting at
 * construction, and serves them to QML and C++ with a change signal for each. The setters change
 * the field, emit, then write a text form whose encoding is set by the static helpers here, so
 * what is written can be parsed back by the load. Bookmarks live in a SyncedList that saves,
 * uploads and merges. Each bookmark operation edits the list through it, keeps bookmarkedNodes_
 * told of the change in the same step, then awaits persist. loadSettings reads the keys one after
 * another, checks the list's lifetime after every wait, and announces all fields together only
 * once everything has been read.
 */
#include "providers/settings_provider.h"

#include "models/item_id_scheme.h"
#include "models/record_json.h"
#include "platform/secure_store.h"
#include "utils/analytics_helper.h"
#include "utils/async.h"
#include "utils/debug_log.h"
#include "utils/json_variant.h"
#include "utils/notification_helper.h"

#include <QCoro/QCoroSignal>
#include <QLocale>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace {

// Store keys, one per setting. The values are the texts made by themePreferenceText, fontSizeText
// and the "true"/"false" pair, and the load parses them back with the matching helpers.
const QString kThemeMode = QStringLiteral("themeMode");
const QString kFontName = QStringLiteral("fontName");
const QString kFontSize = QStringLiteral("fontSize");
const QString kPushNotifications = QStringLiteral("pushNotifications");
const QString kBookmarks = QStringLiteral("bookmarks");

} // namespace

// ---- SettingsProvider ----

SettingsProvider::SettingsProvider(SecureStore* store, service::ServiceClient* client,
                                   QObject* parent)
    : QObject(parent)
    , storage_(store)
    , bookmarks_({QStringLiteral("bookmarks"), kBookmarks}, store, client, [this] {
        // The list's notify callback. It hands the node index the current items before
        // bookmarksChanged, so isBookmarked already answers for the new list when QML reacts to
        // the signal.
        bookmarkedNodes_.notified(bookmarks_.items());
        emit bookmarksChanged();
    }) {
    // Relays the list's unread state to QML, which reads it through bookmarksLoadFailed.
    bookmarks_.setUnreadListener([this] { emit bookmarksLoadFailedChanged(); });
    // The load runs detached, and anything it throws is logged with this prefix. Until it ends,
    // loaded_ stays false and waitUntilLoaded waits for loadFinished.
    async::startDetached(loadSettings(), QStringLiteral("Error loading settings: "));
}

SettingsProvider::~SettingsProvider() = default;

// system breaks out to the shared return, so an enum value outside the three listed also yields
// the system text.
QString SettingsProvider::themePreferenceText(ThemePreference mode) {
    switch (mode) {
    case ThemePreference::light:
        return QStringLiteral("ThemeMode.light");
    case ThemePreference::dark:
        return QStringLiteral("ThemeMode.dark");
    case ThemePreference::system:
        break;
    }
    return QStringLiteral("ThemeMode.system");
}

// Compares the text with each value's stored form. Any text that matches none of them gives
// system, the field's default.
ThemePreference SettingsProvider::themePreferenceFromText(const QString& text) {
    for (ThemePreference p :
         {ThemePreference::system, ThemePreference::light, ThemePreference::dark})
        if (themePreferenceText(p) == text)
            return p;
    return ThemePreference::system;
}

QString SettingsProvider::themeModeName() const {
    // Strips the prefix, for example "ThemeMode.dark" becomes "dark". changeThemeMode puts it back
    // before parsing.
    return themePreferenceText(themeMode_).mid(QStringLiteral("ThemeMode.").size());
}

// Non-finite sizes get fixed words. fontSizeFromText rejects non-finite values, so reading these
// back yields 14.0.
QString SettingsProvider::fontSizeText(double size) {
    if (!std::isfinite(size))
        return std::isnan(size)
                   ? QStringLiteral("NaN")
                   : (size > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity"));
    // Shortest digits that round-trip. For example 14 gives "14", which gets ".0" appended to
    // become "14.0"; 14.5 stays "14.5"; 1e+21 contains 'e' and gets no suffix.
    QString text = QString::number(size, 'g', QLocale::FloatingPointShortest);
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        text += QStringLiteral(".0");
    return text;
}

double SettingsProvider::fontSizeFromText(const QString& text) {
    bool ok = false;
    // Surrounding whitespace is ignored. Unparseable or non-finite text falls back to 14.0, the
    // same value as the field's default.
    const double v = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return 14.0;
    return v;
}

// Notify::never because loadSettings emits bookmarksChanged itself, together with the other
// signals.
SyncedList<BookmarkItem>::LoadPolicy SettingsProvider::bookmarksLoadPolicy() {
    // Notified with the settings.
    return {QStringLiteral("Error loading settings: "), QStringLiteral("Error parsing bookmarks: "),
            SyncedList<BookmarkItem>::LoadPolicy::Notify::never};
}

QCoro::Task<void> SettingsProvider::loadSettings() {
    // The holder may go away while the store is read (tests): nothing is touched after that.
    const SyncedListBase::Lifetime life = bookmarks_.lifetime();
    // Holds the list busy for the whole load, so the list's waitUntilIdle also waits for it.
    auto busy = bookmarks_.activity();
    QString error;
    try {
        // Each absent key leaves that field at its default.
        const std::optional<QString> theme = co_await storage_->read(kThemeMode);
        if (!*life)
            co_return;
        if (theme)
            themeMode_ = themePreferenceFromText(*theme);
        const std::optional<QString> font = co_await storage_->read(kFontName);
        if (!*life)
            co_return;
        if (font)
            fontName_ = *font;
        const std::optional<QString> size = co_await storage_->read(kFontSize);
        if (!*life)
            co_return;
        if (size)
            fontSize_ = fontSizeFromText(*size);
        const std::optional<QString> push = co_await storage_->read(kPushNotifications);
        if (!*life)
            co_return;
        // Only the exact text "true" turns the flag on; any other stored text gives false.
        if (push)
            pushNotifications_ = (*push == QLatin1String("true"));
        // The stored bookmark text, present or not, is handed to the list, which parses it under
        // the policy above.
        const std::optional<QString> stored = co_await storage_->read(kBookmarks);
        if (!*life)
            co_return;
        // Notified with the settings below.
        co_await bookmarks_.finishLoadFrom(stored, bookmarksLoadPolicy());
        if (!*life)
            co_return;
    } catch (const std::exception& e) {
        // An exception from any read or from the bookmark load ends the try. Fields already read
        // keep their loaded values.
        error = QString::fromUtf8(e.what());
    }
    if (!*life)
        co_return;
    // Failure path. If the bookmark load itself did not end, it is ended as unread, which blocks
    // saves from overwriting the stored list. Waiters are released, but no change signal,
    // subscription or fetch follows.
    if (!error.isEmpty()) {
        debug_log::failure(lcSettings(), QStringLiteral("Error loading settings: ") + error);
        if (!bookmarks_.isLoaded())
            bookmarks_.finishLoadUnread(bookmarksLoadPolicy());
        loaded_ = true;
        emit loadFinished();
        co_return;
    }
    // Brings the notification subscription in line with the loaded flag before anything is
    // announced.
    co_await NotificationHelper::setSubscription(pushNotifications_);
    if (!*life)
        co_return;
    // loaded_ is set before the signals, so a handler that calls isLoaded or waitUntilLoaded
    // already sees the load as done.
    loaded_ = true;
    emit themeModeChanged();
    emit fontNameChanged();
    emit fontSizeChanged();
    emit pushNotificationsChanged();
    emit bookmarksChanged();
    emit loadFinished();
    // The first fetch and merge starts only after a successful load, and the load does not wait
    // for it.
    async::startDetached(bookmarks_.fetchAndMerge(),
                         QStringLiteral("Error fetching/merging bookmarks: "));
}

// Completes at once if the load has ended; otherwise it resumes on the next loadFinished.
QCoro::Task<void> SettingsProvider::waitUntilLoaded() {
    if (!loaded_)
        co_await qCoro(this, &SettingsProvider::loadFinished);
}

// The field and signal come before the write, so the UI shows the new value even when the write
// then throws.
QCoro::Task<void> SettingsProvider::setThemeMode(ThemePreference mode) {
    themeMode_ = mode;
    emit themeModeChanged();
    co_await storage_->write(kThemeMode, themePreferenceText(mode));
}

QCoro::Task<void> SettingsProvider::setFontName(QString name) {
    fontName_ = name;
    emit fontNameChanged();
    co_await storage_->write(kFontName, name);
}

QCoro::Task<void> SettingsProvider::setFontSize(double size) {
    fontSize_ = size;
    emit fontSizeChanged();
    co_await storage_->write(kFontSize, fontSizeText(size));
}

// The subscription changes only after the store write succeeds. A failed write throws past it.
QCoro::Task<void> SettingsProvider::setPushNotifications(bool enabled) {
    pushNotifications_ = enabled;
    emit pushNotificationsChanged();
    co_await storage_->write(kPushNotifications,
                             enabled ? QStringLiteral("true") : QStringLiteral("false"));
    co_await NotificationHelper::setSubscription(enabled);
}

void SettingsProvider::changeThemeMode(const QString& name) {
    // QML passes the short name, for example "dark" becomes "ThemeMode.dark". An unknown name
    // selects system.
    async::startDetached(setThemeMode(themePreferenceFromText(QStringLiteral("ThemeMode.") + name)),
                         QStringLiteral("Failed to save setting: "));
}

void SettingsProvider::changeFontName(const QString& name) {
    async::startDetached(setFontName(name), QStringLiteral("Failed to save setting: "));
}

void SettingsProvider::changeFontSize(double size) {
    async::startDetached(setFontSize(size), QStringLiteral("Failed to save setting: "));
}

void SettingsProvider::changePushNotifications(bool enabled) {
    async::startDetached(setPushNotifications(enabled), QStringLiteral("Failed to save setting: "));
}

// ---- bookmarks ----

BookmarkItem SettingsProvider::newBookmark(const QString& lawId, const QString& lawTitle,
                                           const NodeFields& node,
                                           const std::optional<QString>& folderId) {
    // A scan per reading tried (nearly always one), not a set of every id per new bookmark.
    const QList<BookmarkItem>& list = bookmarks();
    // The callback reports whether the id built from a candidate time is already in the list. The
    // clock moves past candidates whose id is taken.
    const IsoDateTime timestamp = creationClock_.next([&](const IsoDateTime& t) {
        const QString id = ItemIdScheme::make(node.id, folderId, t);
        return std::any_of(list.cbegin(), list.cend(),
                           [&id](const BookmarkItem& b) { return b.id == id; });
    });
    return BookmarkItem({
        .folderId = folderId,
        .lawId = lawId,
        .lawTitle = lawTitle,
        .nodeContent = node.content,
        .nodeId = node.id,
        .nodeNumber = node.number,
        .nodeTitle = node.title,
        .nodeType = node.type,
        .timestamp = timestamp,
        .id = std::nullopt,
    });
}

QCoro::Task<void> SettingsProvider::addBookmark(QString lawId, QString lawTitle, NodeFields node,
                                                std::optional<QString> folderId) {
    const BookmarkItem bookmark = newBookmark(lawId, lawTitle, node, folderId);
    // Returning true marks the list as changed. The index is updated inside the same change,
    // before the notification.
    bookmarks_.change([&](QList<BookmarkItem>& list) {
        bookmarkedNodes_.added(bookmark);
        list.append(bookmark);
        return true;
    });
    // Analytics runs detached, so its failure does not stop the save and upload.
    async::startDetached(AnalyticsHelper::logEvent());
    // Saves, then uploads; the caller resumes after both.
    co_await bookmarks_.persist();
}

QCoro::Task<void> SettingsProvider::toggleBookmark(QString lawId, QString lawTitle,
                                                   NodeFields node) {
    // Matches on regulation and node only, so a bookmark in any folder counts. Only the first
    // match in list order is taken out, and it is passed back through taken.
    bookmarks_.changeTaking([&](QList<BookmarkItem>& list, QList<BookmarkItem>& taken) {
        for (qsizetype i = 0; i < list.size(); ++i) {
            if (list[i].lawId == lawId && list[i].nodeId == node.id) {
                bookmarkedNodes_.removed(list[i]);
                taken.append(list.takeAt(i));
                return true;
            }
        }
        BookmarkItem added = newBookmark(lawId, lawTitle, node, std::nullopt);
        bookmarkedNodes_.added(added);
        list.append(std::move(added));
        return true;
    });
    async::startDetached(AnalyticsHelper::logEvent());
    co_await bookmarks_.persist();
}

QCoro::Task<void> SettingsProvider::removeBookmarkById(QString id) {
    bookmarks_.change([&](QList<BookmarkItem>& list) {
        // Removes every record with that id. The change still reports true when none matched, so
        // the list is saved and uploaded anyway.
        bookmarkedNodes_.removeFrom(list, [&](const BookmarkItem& b) { return b.id == id; });
        return true;
    });
    async::startDetached(AnalyticsHelper::logEvent());
    co_await bookmarks_.persist();
}

QCoro::Task<void> SettingsProvider::clearAllBookmarks() {
    bookmarks_.change([](QList<BookmarkItem>& list) {
        list.clear();
        return true;
    });
    async::startDetached(AnalyticsHelper::logEvent());
    co_await bookmarks_.persist();
}

QCoro::Task<void> SettingsProvider::moveToFolderById(QString id, std::optional<QString> folderId) {
    // Applied only to the record with that id. An unknown id returns false, and nothing is
    // persisted.
    const bool changed = bookmarks_.changeRecord(id, [&](BookmarkItem& b) {
        BookmarkItem moved = b;
        moved.folderId = folderId;
        b = std::move(moved);
        // Tells the index that the regulation and node ids are unchanged, since only the folder
        // moved.
        bookmarkedNodes_.nodesKept();
        return true;
    });
    if (changed)
        co_await bookmarks_.persist();
}

QCoro::Task<void> SettingsProvider::restoreBookmark(qsizetype index, BookmarkItem bookmark) {
    bookmarks_.change([&](QList<BookmarkItem>& list) {
        bookmarkedNodes_.added(bookmark);
        // The index is clamped to the list. For example index 5 in a list of 3 inserts at 3
        // (appends), and -1 inserts at 0.
        list.insert(std::clamp(index, qsizetype(0), list.size()), bookmark);
        return true;
    });
    co_await bookmarks_.persist();
}

bool SettingsProvider::isBookmarked(const QString& lawId, const QString& nodeId) const {
    // Gets the current list so the index can rebuild itself from it when it is stale.
    return bookmarkedNodes_.contains(bookmarks(), lawId, nodeId);
}

QList<BookmarkItem> SettingsProvider::getBookmarksForNode(const QString& lawId,
                                                          const QString& nodeId) const {
    QList<BookmarkItem> out;
    // Linear scan that collects matches from every folder, in list order.
    for (const BookmarkItem& b : bookmarks())
        if (b.lawId == lawId && b.nodeId == nodeId)
            out.append(b);
    return out;
}

bool SettingsProvider::isNodeBookmarkedInFolder(const QString& lawId, const QString& nodeId,
                                                const std::optional<QString>& folderId) const {
    // std::optional comparison: nullopt equals only nullopt, and a value equals only the same
    // value.
    for (const BookmarkItem& b : bookmarks())
        if (b.lawId == lawId && b.nodeId == nodeId && b.folderId == folderId)
            return true;
    return false;
}

QCoro::Task<void> SettingsProvider::saveBookmarks() {
    co_await bookmarks_.save();
}

QCoro::Task<void> SettingsProvider::syncBookmarksToServer() {
    co_await bookmarks_.upload();
}

QCoro::Task<void> SettingsProvider::fetchAndMergeBookmarks() {
    co_await bookmarks_.fetchAndMerge();
}

QCoro::Task<void> SettingsProvider::waitUntilIdle() {
    co_await bookmarks_.waitUntilIdle();
}

// Builds the maps anew on every read of the property.
QVariantList SettingsProvider::bookmarksForQml() const {
    QVariantList out;
    out.reserve(bookmarks().size());
    for (const BookmarkItem& b : bookmarks())
        out.append(json_variant::toVariantMap(b.toJson()));
    return out;
}
