/*
 * Specialises the shared saved-list state for notes. It supplies the wording, reads entries from
 * the annotations store, formats dates and cards, and sends moves, edits and deletions to the
 * store. attach() must run first, either from the test constructor or from classBegin() in QML.
 * Without a store, each store-backed method returns empty or does nothing. Edits and deletions are
 * started detached, and the list is reloaded straight after they are started, without awaiting
 * them.
 */
#include "screens/annotations_screen/annotations_screen.h"

#include "platform/url_opener.h"
#include "providers/annotations_provider.h"
#include "screens/screen_services.h"
#include "utils/async.h"
#include "utils/ecma_regex.h"

#include <utility>

using namespace saved_items;

namespace {

// The application's stores and messages handed to the screen's engine, and the URL opener.
AnnotationsScreenState::Dependencies applicationDependencies(const ScreenServices& services) {
    // list carries the shared list's needs; annotations and openLink are the parts only this
    // screen uses.
    AnnotationsScreenState::Dependencies deps;
    deps.list = SavedListState::Dependencies::of(services);
    deps.annotations = services.annotations;
    // Hands a note's link text to url_opener::launchOrLog unchanged.
    deps.openLink = [](QString text) {
        url_opener::launchOrLog(text);
    };
    return deps;
}

} // namespace

// The note list's wording (the bookmark list has its own in the same fields).
SavedListTexts AnnotationsScreenState::screenTexts() {
    return {.title = QStringLiteral("Anotasi & Catatan"),
            .searchHint = QStringLiteral("Cari catatan, pasal, peraturan..."),
            .moveTitle = QStringLiteral("Pindahkan Catatan ke Folder"),
            .emptyIcon = QStringLiteral("edit_note"),
            .emptySearchTitle = QStringLiteral("Catatan tidak ditemukan"),
            .emptySearchLine = QString(), // no second line
            .emptyAllTitle = QStringLiteral("Belum ada catatan yang dibuat"),
            .emptyFolderTitle = QStringLiteral("Belum ada catatan pada folder ini"),
            .emptyLines = {QStringLiteral("Klik ikon buku/catatan pada pasal peraturan"),
                           QStringLiteral("untuk menambahkan anotasi pribadi.")}};
}

// The QML constructor has no store yet; classBegin() attaches the engine's services.
AnnotationsScreenState::AnnotationsScreenState(QObject* parent)
    : SavedListState(screenTexts(), SavedListTiming{}, parent) {}

AnnotationsScreenState::AnnotationsScreenState(Dependencies dependencies, SavedListTiming timing,
                                               QObject* parent)
    : SavedListState(screenTexts(), timing, parent) {
    attach(std::move(dependencies));
}

void AnnotationsScreenState::classBegin() {
    if (const ScreenServices* s = ScreenServices::of(this))
        attach(applicationDependencies(*s));
}

void AnnotationsScreenState::attach(Dependencies dependencies) {
    attachList(std::move(dependencies.list));
    annotations_ = dependencies.annotations;
    openLink_ = std::move(dependencies.openLink);
    // Passes the store's notification signals as SIGNAL() strings, so the shared list follows
    // changes of the notes and of their load-failure state.
    watchItemStore(annotations_, SIGNAL(annotationsChanged()), SIGNAL(loadFailedChanged()));
}

// The store counts as unread only when a store exists and its last load failed.
bool AnnotationsScreenState::itemStoreUnread() const {
    return annotations_ && annotations_->loadFailed();
}

// Day, month and year are unpadded, from the entry's wall-clock fields: 5 March 2024 reads
// "5/3/2024".
QString AnnotationsScreenState::formatDate(const IsoDateTime& timestamp) {
    const WallClock w = wallClockOf(timestamp);
    return QStringLiteral("%1/%2/%3").arg(w.day).arg(w.month).arg(w.year);
}

QList<SavedEntry> AnnotationsScreenState::storeEntries() const {
    return annotations_ ? entriesOf(annotations_->annotations()) : QList<SavedEntry>{};
}

QCoro::Task<void> AnnotationsScreenState::fetchAndMergeItems() {
    // Without a store the task completes at once and merges nothing.
    if (annotations_)
        co_await annotations_->fetchAndMergeAnnotations();
}

QCoro::Task<void> AnnotationsScreenState::moveInStore(QString itemId,
                                                      std::optional<QString> folderId) {
    if (annotations_)
        co_await annotations_->moveToFolderById(std::move(itemId), std::move(folderId));
}

// The query is set and loading shown immediately. After timing().searchPause, loading ends and the
// list reloads with the new query.
void AnnotationsScreenState::typingPauseEnded(const QString& text) {
    setSearchQuery(text);
    setLoading(true);
    after(timing().searchPause, [this] {
        setLoading(false);
        loadInitialData();
    });
}

// Adds the note fields to the shared card. A missing note or link becomes an empty text, so the
// QML always finds a string.
QVariantMap AnnotationsScreenState::cardOf(const SavedEntry& entry) const {
    QVariantMap card = SavedListState::cardOf(entry);
    card.insert(QStringLiteral("date"), formatDate(entry.timestamp));
    card.insert(QStringLiteral("lawTitle"), entry.lawTitle);
    card.insert(QStringLiteral("content"), cleanContent(entry.nodeContent));
    card.insert(QStringLiteral("note"), entry.note.value_or(QString()));
    card.insert(QStringLiteral("link"), entry.link.value_or(QString()));
    return card;
}

void AnnotationsScreenState::openLink(const QString& text) {
    if (openLink_)
        openLink_(text);
}

// Values for the edit dialog; an unknown id gives an empty map. folderId is a null QVariant for a
// note outside any folder.
QVariantMap AnnotationsScreenState::editValues(const QString& itemId) const {
    const std::optional<SavedEntry> e = entryById(itemId);
    if (!e)
        return {};
    // nodeType "Pasal" and nodeNumber "5" give the title "Edit Catatan: Pasal 5".
    return {{QStringLiteral("title"),
             QStringLiteral("Edit Catatan: %1 %2").arg(e->nodeType, e->nodeNumber)},
            {QStringLiteral("lawTitle"), e->lawTitle},
            {QStringLiteral("note"), e->note.value_or(QString())},
            {QStringLiteral("link"), e->link.value_or(QString())},
            {QStringLiteral("folderId"), e->folderId ? QVariant(*e->folderId) : QVariant()}};
}

void AnnotationsScreenState::saveEdit(const QString& itemId, const QString& note,
                                      const QString& link, const QVariant& folderId) {
    if (!annotations_)
        return;
    AnnotationsProvider::AnnotationEdit edit;
    // The dialog's folder value as it holds it: a folder that no longer exists stays chosen.
    edit.folderId = folderId.isNull() || !folderId.isValid()
                        ? std::nullopt
                        : std::optional<QString>(folderId.toString());
    edit.id = itemId;
    // Link and note are trimmed by ecmaTrim. A link that is empty after trimming is stored as
    // none, while an empty note stays an empty text.
    const QString trimmedLink = ecmaTrim(link);
    edit.link = trimmedLink.isEmpty() ? std::nullopt : std::optional<QString>(trimmedLink);
    edit.note = ecmaTrim(note);
    // Not awaited: a failure is handed to async::startDetached with this prefix, and
    // loadInitialData() below runs at once.
    async::startDetached(annotations_->updateAnnotationById(std::move(edit)),
                         QStringLiteral("Saving a note failed: "));
    loadInitialData();
}

// The confirmation text names the note's node; it is an empty text when the id is unknown.
QString AnnotationsScreenState::deleteText(const QString& itemId) const {
    const std::optional<SavedEntry> e = entryById(itemId);
    if (!e)
        return {};
    return QStringLiteral("Apakah Anda yakin ingin menghapus catatan untuk %1 %2?")
        .arg(e->nodeType, e->nodeNumber);
}

void AnnotationsScreenState::deleteAnnotation(const QString& itemId) {
    if (!annotations_)
        return;
    async::startDetached(annotations_->deleteAnnotationById(itemId),
                         QStringLiteral("Deleting a note failed: "));
    loadInitialData();
    // After the deletion and the reload are started, the deleted message is shown briefly with
    // 2000 as its duration.
    showBriefly(deletedText(), 2000);
}
