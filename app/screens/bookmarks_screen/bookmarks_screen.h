#pragma once

#include "screens/saved_items/saved_list_state.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>

#include <functional>

class AnnotationsProvider;
class SettingsProvider;

// The bookmark list ("/bookmarks"): the saved-item list over SettingsProvider's bookmarks, with
// the bookmark cards and their actions (open, copy, share, delete with undo), "Hapus Semua" and
// renaming or deleting the selected folder (whose bookmarks and notes then go to the root).
class BookmarksScreenState : public SavedListState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool canClearAll READ canClearAll NOTIFY itemsChanged)
    // While a rename or a deletion of a folder runs (its dialog's button takes no presses).
    Q_PROPERTY(bool changingFolder READ changingFolder NOTIFY changingFolderChanged)
public:
    struct Dependencies {
        SavedListState::Dependencies list;
        SettingsProvider* settings = nullptr;
        // The notes, which go to the root with the bookmarks when their folder is deleted.
        AnnotationsProvider* annotations = nullptr;
        std::function<void(QString text)> copyText;
        std::function<void(QString text, QString subject)> share;
    };

    // The screen's QML: the state takes the application's services handed to its engine when
    // QML begins to build it (classBegin).
    explicit BookmarksScreenState(QObject* parent = nullptr);
    // On the given ones (tests); start() begins the work.
    BookmarksScreenState(Dependencies dependencies, SavedListTiming timing,
                         QObject* parent = nullptr);

    static SavedListTexts screenTexts();

    // "dd/MM/yyyy HH:mm" of the time's own fields; the year in full.
    static QString formatTime(const IsoDateTime& timestamp);
    // The copy and share text: the title, "<type> <number>", an empty line, the clean content.
    static QString cleanText(const SavedEntry& bookmark);

    bool canClearAll() const { return !filteredItems().isEmpty(); }

    // "Salin Isi" and "Bagikan" of a card.
    Q_INVOKABLE void copyItem(const QString& itemId);
    Q_INVOKABLE void shareItem(const QString& itemId);
    // "Hapus Bookmark": removes it, reloads and offers "BATAL" in a message that stays.
    Q_INVOKABLE void deleteWithUndo(const QString& itemId);
    // "Ya, Hapus" of "Hapus Semua Bookmark?".
    Q_INVOKABLE void clearAll();

    bool changingFolder() const { return changingFolder_; }

    // "Simpan" of the rename dialog: false for a blank name (the dialog stays) and while a change
    // of a folder runs. Otherwise renames
    // the folder and then, while the screen exists, emits folderRenamed() and reloads.
    Q_INVOKABLE bool renameFolder(const QString& folderId, const QString& name);
    QCoro::Task<void> renameFolderTo(QString folderId, QString name);
    // "Hapus" of the delete-folder dialog (nothing while a change of a folder runs): removes the
    // folder and its descendants, moves their
    // bookmarks and notes to the root, then, while the screen exists, emits folderDeleted(),
    // returns the filter to "ALL" when it was that folder, and reloads.
    Q_INVOKABLE void deleteFolder(const QString& folderId);
    QCoro::Task<void> deleteFolderAndMove(QString folderId);
    // The text of the delete-folder dialog.
    Q_INVOKABLE static QString deleteFolderText(const QString& name);

    // The undo of one deletion: clears the messages, puts the bookmark back at its position (the
    // end when it was not found or lies beyond the list), saves, uploads, and reloads the screen
    // while it exists. Runs also after the screen has closed.
    static QCoro::Task<void> undoDeletion(SettingsProvider* settings, qsizetype position,
                                          BookmarkItem bookmark, Messenger* messenger,
                                          QPointer<BookmarksScreenState> screen);

    static QString copiedText() { return QStringLiteral("Isi berhasil disalin ke clipboard"); }
    static QString undoLabel() { return QStringLiteral("BATAL"); }

signals:
    void folderRenamed();
    void folderDeleted();
    void changingFolderChanged();

protected:
    // QML's: the application's services handed to its engine.
    void classBegin() override;
    QList<SavedEntry> storeEntries() const override;
    bool itemStoreUnread() const override;
    QList<SavedEntry> loadEntries() override;
    QCoro::Task<void> fetchAndMergeItems() override;
    QCoro::Task<void> moveInStore(QString itemId, std::optional<QString> folderId) override;
    QVariantMap cardOf(const SavedEntry& entry) const override;
    QString openSource() const override { return QStringLiteral("bookmarks"); }

private:
    void attach(Dependencies dependencies);
    void setChangingFolder(bool changing);
    // The store's record of a listed entry (from the list the entry was taken from).
    std::optional<BookmarkItem> recordOf(const QString& itemId) const;

    SettingsProvider* settings_ = nullptr;
    AnnotationsProvider* annotations_ = nullptr;
    std::function<void(QString)> copyText_;
    std::function<void(QString, QString)> share_;
    // The store's list at the last load, which the entries' source indices point into.
    QList<BookmarkItem> snapshot_;
    bool changingFolder_ = false;
};
