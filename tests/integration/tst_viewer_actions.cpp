// The provision actions and their dialogs through their state objects against the local
// service: the quick bookmark and its message, the folder dialog (two folders, one removed), the
// quick new-folder dialog, the folder choice list, copy and share, and the note dialog (created,
// edited, moved, deleted) with its field checks and the change signals each action gives.
#include "viewer_actions_env.h"

#include <QSignalSpy>
#include <QtTest>

#include <map>
#include <memory>

using namespace viewer_actions_test;
using namespace Qt::StringLiterals;

namespace {

// Reads the dialog pointer from the first argument of the last emission. It returns nullptr when
// no dialog has been opened. value<T*> needs the metatype registration done in init.
BookmarkFolderDialogState* lastBookmarkDialog(QSignalSpy& spy) {
    return spy.isEmpty() ? nullptr : spy.last().at(0).value<BookmarkFolderDialogState*>();
}

NoteDialogState* lastNoteDialog(QSignalSpy& spy) {
    return spy.isEmpty() ? nullptr : spy.last().at(0).value<NoteDialogState*>();
}

// Makes a folder through the dialog's "Folder Baru" and waits for it.
template <typename Dialog>
QString newFolderVia(Dialog* dialog, const QString& name, int parent = 0) {
    // Relies on the dialog selecting a folder as soon as it has been created. The result is empty
    // if nothing is selected. parent indexes parentLabels, where 0 is the no-parent entry.
    QuickFolderDialogState* quick = dialog->newFolderDialog();
    quick->setName(name);
    quick->selectParentAt(parent);
    QCoro::waitFor(quick->createFolder());
    return dialog->selectedFolderId().value_or(QString());
}

// The message on screen, which is then removed (the next waiting one would show after it).
QString takeMessage(Messenger& messenger) {
    // Clearing lets the next queued message become visible, so successive calls read successive
    // messages.
    const QString text = messenger.visible() ? messenger.text() : QString();
    messenger.clear();
    return text;
}

// Bookmarks at the root show up as nullopt.
QList<std::optional<QString>> folderIdsOf(const QList<BookmarkItem>& list) {
    QList<std::optional<QString>> out;
    for (const BookmarkItem& b : list)
        out << b.folderId;
    return out;
}

} // namespace

// Each test builds its own World, so no state is shared between tests.
class TestViewerActions : public QObject {
    Q_OBJECT
private slots:
    // init runs before every test. It registers the pointer metatype so QSignalSpy arguments can
    // be converted back to BookmarkFolderDialogState*.
    void init() { qRegisterMetaType<BookmarkFolderDialogState*>(); }
    void quickBookmarkAndItsMessage();
    void bookmarkInTwoFoldersRemoveFromOne();
    void quickFolderDialog();
    void folderChoiceListsTheTree();
    void copyAndShareTheNodeText();
    void noteCreatedEditedMovedDeleted();
    void noteSaveRunsOnceForTwoTaps();
    void noteFieldChecks_data();
    void noteFieldChecks();
    void deletingAnotherNoteKeepsTheForm();
    void noteDialogSignalsWhatChanged_data();
    void noteDialogSignalsWhatChanged();
};

// The first tap on a node without a bookmark adds one at the root and shows a message with an
// "Atur Folder" action, without opening the dialog.
void TestViewerActions::quickBookmarkAndItsMessage() {
    World w;
    MessageRecord messages(&w.messenger);
    QSignalSpy dialogs(w.actions.get(), &ProvisionActions::bookmarkFolderDialogOpened);

    w.actions->bookmarkTapped(w.nodeId());
    QCOMPARE(w.settings->bookmarks().size(), 1);
    QCOMPARE(w.settings->bookmarks().first().folderId, std::nullopt);
    QCOMPARE(w.settings->bookmarks().first().lawId, w.law.id);
    QCOMPARE(messages.texts(), QStringList{u"Ditambahkan ke bookmark"_s});
    QCOMPARE(w.messenger.actionLabel(), u"Atur Folder"_s);
    QCOMPARE(w.messenger.actionColor(), QColor(0xFFFFD740)); // amber accent
    QVERIFY(dialogs.isEmpty());

    // "Atur Folder" removes the message and opens the folder dialog.
    w.messenger.triggerAction();
    QVERIFY(!w.messenger.visible());
    QCOMPARE(dialogs.size(), 1);

    // A bookmarked node: the tap opens the dialog and writes nothing; the long press always does.
    w.actions->bookmarkTapped(w.nodeId());
    w.actions->showBookmarkFolderDialog(w.nodeId());
    QCOMPARE(dialogs.size(), 3);
    QCOMPARE(w.settings->bookmarks().size(), 1);
    // idle lets pending uploads reach the service. There is only one remote bookmark and one
    // ADD_BOOKMARK, even though the dialog was opened three times.
    w.idle();
    QCOMPARE(w.env.service.list(kUser, u"bookmarks"_s).size(), 1u);
    QCOMPARE(w.uploadedActions(), QStringList{u"ADD_BOOKMARK"_s});
}

void TestViewerActions::bookmarkInTwoFoldersRemoveFromOne() {
    World w;
    QSignalSpy dialogs(w.actions.get(), &ProvisionActions::bookmarkFolderDialogOpened);
    w.actions->showBookmarkFolderDialog(w.nodeId());
    BookmarkFolderDialogState* d = lastBookmarkDialog(dialogs);
    QVERIFY(d);
    QCOMPARE(d->title(), u"Simpan Bookmark"_s);
    QCOMPARE(d->nodeLabel(), u"PASAL PASAL 1"_s);
    QVERIFY(!d->hasBookmarks());

    // No folder chosen: the root.
    QCOMPARE(d->selectedFolderId(), std::nullopt);
    QCOMPARE(d->selectedIndex(), 0);
    // failureOf is nullopt when the task ends without failure. Even the refused duplicate further
    // down reports through a message, not a failure.
    QCOMPARE(test_support::failureOf(d->saveToFolder()), std::nullopt);
    QCOMPARE(takeMessage(w.messenger), u"Bookmark disimpan di Tanpa Kategori / Root"_s);
    // The title switches as soon as the node has at least one bookmark.
    QCOMPARE(d->title(), u"Kelola Folder Bookmark"_s);
    QCOMPARE(d->nodeBookmarks().size(), 1);
    QCOMPARE(d->folderNameOf(d->nodeBookmarks().first()), u"Tanpa Kategori / Root"_s);

    // A folder made on the way is chosen at once; the node goes into it, then into a second one.
    const QString perdata = newFolderVia(d, u"  Hukum Perdata  "_s);
    QVERIFY(!perdata.isEmpty());
    QCOMPARE(w.folders->getFolderName(perdata), u"Hukum Perdata"_s);
    QCOMPARE(d->selectedIndex(), 1);
    QCOMPARE(test_support::failureOf(d->saveToFolder()), std::nullopt);
    QCOMPARE(takeMessage(w.messenger), u"Bookmark disimpan di folder: Hukum Perdata"_s);
    // Into the same folder again: refused.
    QCOMPARE(test_support::failureOf(d->saveToFolder()), std::nullopt);
    QCOMPARE(takeMessage(w.messenger), u"Node ini sudah tersimpan di folder tersebut"_s);
    // The refused save added nothing, so the count is still 2.
    QCOMPARE(d->nodeBookmarks().size(), 2);
    const QString pidana = newFolderVia(d, u"Pidana"_s);
    QCOMPARE(test_support::failureOf(d->saveToFolder()), std::nullopt);
    QCOMPARE(takeMessage(w.messenger), u"Bookmark disimpan di folder: Pidana"_s);
    // The order follows the order of saving: the root, then Hukum Perdata, then Pidana.
    QCOMPARE(folderIdsOf(d->nodeBookmarks()),
             (QList<std::optional<QString>>{std::nullopt, perdata, pidana}));

    // Removed from one folder: the others stay, here and on the service.
    const QString inPerdata = d->nodeBookmarks().at(1).id;
    QCOMPARE(test_support::failureOf(d->removeBookmarkById(inPerdata)), std::nullopt);
    QCOMPARE(folderIdsOf(d->nodeBookmarks()),
             (QList<std::optional<QString>>{std::nullopt, pidana}));
    w.idle();
    // The remote order matches the local one: the root bookmark first, with a null folderId.
    const boost::json::array remote = w.env.service.list(kUser, u"bookmarks"_s);
    QCOMPARE(remote.size(), 2u);
    QVERIFY(remote.at(0).as_object().at("folderId").is_null());
    QCOMPARE(json_text::toQString(remote.at(1).as_object().at("folderId").as_string()), pidana);

    // The last one removed: back to "Simpan Bookmark".
    for (const BookmarkItem& b : QList<BookmarkItem>(d->nodeBookmarks()))
        QCOMPARE(test_support::failureOf(d->removeBookmarkById(b.id)), std::nullopt);
    QCOMPARE(d->title(), u"Simpan Bookmark"_s);
    QVERIFY(!d->hasBookmarks());
    // There are three adds and three removals. The refused duplicate uploads nothing.
    QCOMPARE(w.uploadedActions(),
             (QStringList{u"ADD_BOOKMARK"_s, u"ADD_BOOKMARK"_s, u"ADD_BOOKMARK"_s,
                          u"REMOVE_BOOKMARK"_s, u"REMOVE_BOOKMARK"_s, u"REMOVE_BOOKMARK"_s}));
}

void TestViewerActions::quickFolderDialog() {
    World w;
    QSignalSpy dialogs(w.actions.get(), &ProvisionActions::bookmarkFolderDialogOpened);
    w.actions->showBookmarkFolderDialog(w.nodeId());
    BookmarkFolderDialogState* d = lastBookmarkDialog(dialogs);

    // Blanks only: nothing, the dialog stays.
    QuickFolderDialogState* q = d->newFolderDialog();
    QCOMPARE(q->parentLabels(), QStringList{QuickFolderDialogState::noParentLabel()});
    q->setName(u"   "_s);
    // A name of only blanks creates nothing, raises no failure and leaves the dialog open.
    QCOMPARE(test_support::failureOf(q->createFolder()), std::nullopt);
    QVERIFY(q->isOpen());
    QVERIFY(w.folders->folders().isEmpty());

    // Two taps on "Buat" while the first runs make one folder.
    q->setName(u"Tata Negara"_s);
    // create() starts the work without waiting, and busy is set at once. The second tap while busy
    // is ignored, so exactly one folder is made. The dialog closes on success.
    q->create();
    QVERIFY(q->busy());
    q->create();
    QTRY_VERIFY(!q->isOpen());
    w.idle();
    QCOMPARE(w.folders->folders().size(), 1);
    const QString parent = w.folders->folders().first().id;
    QCOMPARE(d->selectedFolderId(), parent);

    // Cancelled: the selection stays.
    QuickFolderDialogState* cancelled = d->newFolderDialog();
    cancelled->setName(u"Batal"_s);
    cancelled->cancel();
    QCOMPARE(d->selectedFolderId(), parent);

    // A parent chosen from the flat list.
    QuickFolderDialogState* child = d->newFolderDialog();
    // The parent list is flat: the no-parent label first, then the existing folders.
    QCOMPARE(child->parentLabels(),
             (QStringList{QuickFolderDialogState::noParentLabel(), u"Tata Negara"_s}));
    child->setName(u"Pemilu"_s);
    child->selectParentAt(1);
    QCOMPARE(child->parentIndex(), 1);
    QCOMPARE(test_support::failureOf(child->createFolder()), std::nullopt);
    // last() is the folder just created, and the bookmark dialog selects it.
    QCOMPARE(w.folders->folders().last().parentId, parent);
    QCOMPARE(d->selectedFolderId(), w.folders->folders().last().id);

    // Closed while the folder is being made: the folder is made, the selection stays.
    const std::optional<QString> before = d->selectedFolderId();
    QuickFolderDialogState* closing = d->newFolderDialog();
    closing->setName(u"Terlambat"_s);
    closing->create();
    closing->cancel();
    w.idle();
    QTRY_COMPARE(w.folders->folders().size(), 3);
    QCOMPARE(d->selectedFolderId(), before);
}

// The choice list starts with a root entry. Each top folder then follows in creation order, with
// its subfolders depth-first and indented three spaces per level. Kontrak is made after Hibah but
// is listed under Perdata after Waris and Hibah. Yatim names a parent that does not exist and is
// left out: six folders are made, but only five are listed after the root entry.
void TestViewerActions::folderChoiceListsTheTree() {
    World w;
    FoldersProvider& f = *w.folders;
    const QString a = QCoro::waitFor(f.createFolder(u"Perdata"_s, std::nullopt)).id;
    const QString b = QCoro::waitFor(f.createFolder(u"Waris"_s, a)).id;
    QCoro::waitFor(f.createFolder(u"Hibah"_s, b));
    QCoro::waitFor(f.createFolder(u"Pidana"_s, std::nullopt));
    QCoro::waitFor(f.createFolder(u"Yatim"_s, u"tidak-ada"_s));
    QCoro::waitFor(f.createFolder(u"Kontrak"_s, a));
    QStringList labels;
    for (const FolderChoiceItem& item : folderDropdownItems(f))
        labels << item.label;
    QCOMPARE(labels,
             (QStringList{u"📁 Tanpa Folder (Utama / Root)"_s, u"📁 Perdata"_s, u"   ↳ 📁 Waris"_s,
                          u"      ↳ 📁 Hibah"_s, u"   ↳ 📁 Kontrak"_s, u"📁 Pidana"_s}));
    QCOMPARE(folderDropdownItems(f).first().value, std::nullopt);
    // Entry 2 is Waris, so its value is b.
    QCOMPARE(folderDropdownItems(f).at(2).value, b);
}

void TestViewerActions::copyAndShareTheNodeText() {
    World w;
    MessageRecord messages(&w.messenger);
    w.actions->copyTapped(w.nodeId());
    w.actions->copyTapped(w.nodeId());
    // The copied text is the law's title line, the node heading and body, a separator and the
    // closing download line.
    const QString expected =
        u"Undang-Undang Nomor 5 Tahun 2024\n\nPASAL Pasal 1\n\nIsi pasal.\n\n---\nUnduh aplikasi "
        u"Kavorind di Play Store untuk akses peraturan hukum lengkap offline:\n"
        u"https://store.example/kavorind"_s;
    // Both copies give the same text.
    QCOMPARE(w.copied, (QStringList{expected, expected}));
    // The second message replaced the first.
    QCOMPARE(messages.texts(), (QStringList{u"Isi berhasil disalin ke clipboard"_s,
                                            u"Isi berhasil disalin ke clipboard"_s}));
    // Nothing is waiting, so the second message replaced the first instead of queuing behind it.
    QCOMPARE(w.messenger.pendingCount(), 0);

    w.actions->shareTapped(w.nodeId());
    QCOMPARE(w.shared.size(), 1);
    // Sharing passes the same text as copying, with the law's short title as the second value.
    QCOMPARE(w.shared.first().first, expected);
    QCOMPARE(w.shared.first().second, w.law.shortTitle);

    QCOMPARE(w.uploadedActions(), (QStringList{u"COPY_NODE_CONTENT"_s, u"COPY_NODE_CONTENT"_s,
                                               u"SHARE_NODE_CONTENT"_s}));
    const boost::json::object details = w.env.loggedDetails(u"SHARE_NODE_CONTENT"_s).first();
    // contentSample holds the first 150 characters of the shared text.
    QCOMPARE(json_text::toQString(details.at("contentSample").as_string()), expected.left(150));
    QCOMPARE(json_text::toQString(details.at("nodeId").as_string()), w.nodeId());
}

// The note dialog goes through create, edit, cancel, move with a link, and delete, checking the
// local and remote state and the uploaded actions along the way.
void TestViewerActions::noteCreatedEditedMovedDeleted() {
    World w;
    MessageRecord messages(&w.messenger);
    QSignalSpy dialogs(w.actions.get(), &ProvisionActions::annotationDialogOpened);
    w.actions->showAnnotationDialog(w.nodeId());
    NoteDialogState* d = lastNoteDialog(dialogs);
    QVERIFY(d);
    QCOMPARE(d->title(), u"Catatan Hukum"_s);
    QCOMPARE(d->formHeading(), u"TAMBAH CATATAN BARU"_s);
    QCOMPARE(d->mainButtonText(), u"Tambah Catatan"_s);
    QVERIFY(d->nodeNotes().isEmpty());

    // Created: trimmed, at the root, no link; the form is empty again.
    d->setNoteText(u"  Tafsiran pertama  "_s);
    QCOMPARE(test_support::failureOf(d->save()), std::nullopt);
    QCOMPARE(d->nodeNotes().size(), 1);
    QCOMPARE(d->notesHeading(), u"CATATAN TERSIMPAN (1):"_s);
    const AnnotationItem created = d->nodeNotes().first();
    QCOMPARE(created.note, u"Tafsiran pertama"_s);
    QCOMPARE(created.link, std::nullopt);
    QCOMPARE(created.folderId, std::nullopt);
    QCOMPARE(created.lawId, w.law.id);
    QCOMPARE(created.lawTitle, w.law.title);
    // A note with no folder is named "Tanpa Folder", which differs from the bookmark dialog's
    // "Tanpa Kategori / Root".
    QCOMPARE(d->folderNameOf(created), u"Tanpa Folder"_s);
    QVERIFY(d->noteText().isEmpty());
    QCOMPARE(messages.texts(), QStringList{u"Catatan berhasil disimpan"_s});

    // Edited: the form holds the note; "Batal Edit" empties it without saving.
    d->edit(created.id);
    QCOMPARE(d->title(), u"Edit Catatan"_s);
    QCOMPARE(d->formHeading(), u"EDIT CATATAN"_s);
    QCOMPARE(d->mainButtonText(), u"Simpan Perubahan"_s);
    QCOMPARE(d->noteText(), created.note);
    QCOMPARE(d->editingId(), created.id);
    // This reads the "notes" property the way QML sees it: a list of maps in which the note being
    // edited has "editing" set to true.
    QVERIFY(d->property("notes").toList().first().toMap().value(u"editing"_s).toBool());
    d->resetToNew();
    QVERIFY(!d->isEditing());
    QVERIFY(d->noteText().isEmpty());

    // Edited and moved into a folder made on the way, with a link.
    d->edit(created.id);
    // A folder made while editing becomes the note's selected folder.
    const QString folder = newFolderVia(d, u"Kajian"_s);
    QCOMPARE(d->selectedFolderId(), folder);
    d->setNoteText(u"Tafsiran kedua"_s);
    d->setLinkText(u"https://contoh.go.id/rujukan"_s);
    QCOMPARE(test_support::failureOf(d->save()), std::nullopt);
    QVERIFY(!d->isEditing());
    QCOMPARE(d->nodeNotes().size(), 1);
    const AnnotationItem edited = d->nodeNotes().first();
    // Saving an edit keeps the note's id and leaves edit mode instead of adding a second note.
    QCOMPARE(edited.id, created.id);
    QCOMPARE(edited.note, u"Tafsiran kedua"_s);
    QCOMPARE(edited.link, u"https://contoh.go.id/rujukan"_s);
    QCOMPARE(edited.folderId, folder);
    QCOMPARE(d->folderNameOf(edited), u"Kajian"_s);
    w.idle();
    const boost::json::array remote = w.env.service.list(kUser, u"annotations"_s);
    QCOMPARE(remote.size(), 1u);
    QCOMPARE(json_text::toQString(remote.at(0).as_object().at("folderId").as_string()), folder);

    // Deleted while being edited: the form goes back to a new note.
    d->edit(created.id);
    QCOMPARE(test_support::failureOf(d->deleteNote(created.id)), std::nullopt);
    QVERIFY(!d->isEditing());
    QVERIFY(d->nodeNotes().isEmpty());
    QVERIFY(!w.annotations->hasAnnotation(w.nodeId()));
    w.idle();
    QCOMPARE(w.env.service.list(kUser, u"annotations"_s).size(), 0u);

    QCOMPARE(w.uploadedActions(),
             (QStringList{u"ADD_ANNOTATION"_s, u"UPDATE_ANNOTATION"_s, u"DELETE_ANNOTATION"_s}));
    // ADD_ANNOTATION and UPDATE_ANNOTATION carry the note text as contentSample, while
    // DELETE_ANNOTATION carries none.
    QCOMPARE(json_text::toQString(
                 w.env.loggedDetails(u"ADD_ANNOTATION"_s).first().at("contentSample").as_string()),
             u"Tafsiran pertama"_s);
    QCOMPARE(
        json_text::toQString(
            w.env.loggedDetails(u"UPDATE_ANNOTATION"_s).first().at("contentSample").as_string()),
        u"Tafsiran kedua"_s);
    QVERIFY(!w.env.loggedDetails(u"DELETE_ANNOTATION"_s).first().contains("contentSample"));
}

void TestViewerActions::noteSaveRunsOnceForTwoTaps() {
    World w;
    QSignalSpy dialogs(w.actions.get(), &ProvisionActions::annotationDialogOpened);
    w.actions->showAnnotationDialog(w.nodeId());
    NoteDialogState* d = lastNoteDialog(dialogs);
    d->setNoteText(u"Satu kali"_s);
    // submit() starts the save without waiting, and busy is set at once. The second tap while busy
    // is ignored, so exactly one note is stored.
    d->submit();
    QVERIFY(d->busy());
    d->submit();
    QTRY_VERIFY(!d->busy());
    w.idle();
    QCOMPARE(w.annotations->annotations().size(), 1);
    QCOMPARE(d->nodeNotes().size(), 1);
}

// storedLink only matters in the rows that save. A leading blank before the scheme is refused,
// while trailing blanks are trimmed off an accepted link, and a link of only blanks counts as no
// link.
void TestViewerActions::noteFieldChecks_data() {
    QTest::addColumn<QString>("note");
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("noteError");
    QTest::addColumn<QString>("linkError");
    QTest::addColumn<std::optional<QString>>("storedLink");
    const QString noteMsg = u"Catatan tidak boleh kosong"_s;
    const QString linkMsg = u"Link harus diawali dengan http:// atau https://"_s;
    QTest::newRow("blank note") << u"  \n "_s << u""_s << noteMsg << u""_s
                                << std::optional<QString>();
    QTest::newRow("host without scheme")
        << u"isi"_s << u"contoh.go.id/rujukan"_s << u""_s << linkMsg << std::optional<QString>();
    QTest::newRow("blank before the scheme")
        << u"isi"_s << u" https://contoh.go.id"_s << u""_s << linkMsg << std::optional<QString>();
    QTest::newRow("blank link is no link")
        << u"isi"_s << u"   "_s << u""_s << u""_s << std::optional<QString>();
    QTest::newRow("http link kept, trimmed")
        << u"isi"_s << u"http://contoh.go.id  "_s << u""_s << u""_s
        << std::optional<QString>(u"http://contoh.go.id"_s);
}

void TestViewerActions::noteFieldChecks() {
    QFETCH(QString, note);
    QFETCH(QString, link);
    QFETCH(QString, noteError);
    QFETCH(QString, linkError);
    QFETCH(std::optional<QString>, storedLink);
    World w;
    QSignalSpy dialogs(w.actions.get(), &ProvisionActions::annotationDialogOpened);
    w.actions->showAnnotationDialog(w.nodeId());
    NoteDialogState* d = lastNoteDialog(dialogs);
    d->setNoteText(note);
    d->setLinkText(link);
    // A save stopped by the field checks still completes without failure. The errors are reported
    // only through noteError and linkError.
    QCOMPARE(test_support::failureOf(d->save()), std::nullopt);
    QCOMPARE(d->noteError(), noteError);
    QCOMPARE(d->linkError(), linkError);
    // The note is stored only when both checks pass. When one fails, nothing is stored and the
    // typed text stays in the form.
    const bool saved = noteError.isEmpty() && linkError.isEmpty();
    QCOMPARE(w.annotations->annotations().size(), saved ? 1 : 0);
    if (saved)
        QCOMPARE(w.annotations->annotations().first().link, storedLink);
    else
        QCOMPARE(d->noteText(), note); // the form keeps what was typed
}

// Deleting a note other than the one being edited keeps the edit id and the typed text. Only the
// saved count drops from 2 to 1.
void TestViewerActions::deletingAnotherNoteKeepsTheForm() {
    World w;
    QSignalSpy dialogs(w.actions.get(), &ProvisionActions::annotationDialogOpened);
    w.actions->showAnnotationDialog(w.nodeId());
    NoteDialogState* d = lastNoteDialog(dialogs);
    for (const QString& text : {u"pertama"_s, u"kedua"_s}) {
        d->setNoteText(text);
        QCOMPARE(test_support::failureOf(d->save()), std::nullopt);
    }
    QCOMPARE(d->nodeNotes().size(), 2);
    const QString first = d->nodeNotes().at(0).id;
    const QString second = d->nodeNotes().at(1).id;
    d->edit(first);
    d->setNoteText(u"sedang diubah"_s);
    QCOMPARE(test_support::failureOf(d->deleteNote(second)), std::nullopt);
    QCOMPARE(d->editingId(), first);
    QCOMPARE(d->noteText(), u"sedang diubah"_s);
    QCOMPARE(d->notesHeading(), u"CATATAN TERSIMPAN (1):"_s);
}

// "signalled" names the spies that must fire. Every other spy in the test must stay silent.
void TestViewerActions::noteDialogSignalsWhatChanged_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<QStringList>("signalled");
    QTest::newRow("typing the note") << u"note"_s << QStringList{u"noteText"_s};
    QTest::newRow("typing the link") << u"link"_s << QStringList{u"linkText"_s};
    QTest::newRow("a failed check") << u"check"_s << QStringList{u"errors"_s};
    QTest::newRow("a folder chosen") << u"folder"_s << QStringList{u"notes"_s, u"folderChoice"_s};
}

void TestViewerActions::noteDialogSignalsWhatChanged() {
    QFETCH(QString, action);
    QFETCH(QStringList, signalled);
    World w;
    QSignalSpy dialogs(w.actions.get(), &ProvisionActions::annotationDialogOpened);
    w.actions->showAnnotationDialog(w.nodeId());
    NoteDialogState* d = lastNoteDialog(dialogs);
    QVERIFY(d);
    // QSignalSpy cannot be copied, so each spy is held by unique_ptr and looked up by the same
    // names used in the data rows.
    std::map<QString, std::unique_ptr<QSignalSpy>> spies;
    spies[u"editing"_s] = std::make_unique<QSignalSpy>(d, &NoteDialogState::editingChanged);
    spies[u"notes"_s] = std::make_unique<QSignalSpy>(d, &NoteDialogState::notesChanged);
    spies[u"noteText"_s] = std::make_unique<QSignalSpy>(d, &NoteDialogState::noteTextChanged);
    spies[u"linkText"_s] = std::make_unique<QSignalSpy>(d, &NoteDialogState::linkTextChanged);
    spies[u"errors"_s] = std::make_unique<QSignalSpy>(d, &NoteDialogState::errorsChanged);
    spies[u"busy"_s] = std::make_unique<QSignalSpy>(d, &NoteDialogState::busyChanged);
    spies[u"folderChoice"_s] =
        std::make_unique<QSignalSpy>(d, &NoteDialogState::folderChoiceChanged);
    if (action == u"note")
        d->setNoteText(u"Tafsiran"_s);
    else if (action == u"link")
        d->setLinkText(u"https://contoh.go.id"_s);
    else if (action == u"check")
        QCOMPARE(test_support::failureOf(d->save()), std::nullopt);
    else
        d->selectFolderAt(0);
    // Each spy must have fired exactly when its name is listed. On failure, the spy's name is
    // printed.
    for (const auto& [name, spy] : spies)
        QVERIFY2((spy->count() > 0) == signalled.contains(name), qPrintable(name));
}

QTEST_MAIN(TestViewerActions)
#include "tst_viewer_actions.moc"
