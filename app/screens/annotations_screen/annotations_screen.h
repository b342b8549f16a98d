#pragma once

#include "screens/saved_items/saved_list_state.h"

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <functional>

class AnnotationsProvider;

// The note list ("/annotations"): the saved-item list over AnnotationsProvider's notes, with the
// note cards (content, note, link) and their actions (open, edit, confirmed delete). After the
// search's typing pause the placeholders show a little longer before the list reloads.
class AnnotationsScreenState : public SavedListState {
    Q_OBJECT
    QML_ELEMENT
public:
    struct Dependencies {
        SavedListState::Dependencies list;
        AnnotationsProvider* annotations = nullptr;
        // Opens a link text in another application when the system can open it.
        std::function<void(QString text)> openLink;
    };

    // The screen's QML: the state takes the application's services handed to its engine when
    // QML begins to build it (classBegin).
    explicit AnnotationsScreenState(QObject* parent = nullptr);
    // On the given ones (tests); start() begins the work.
    AnnotationsScreenState(Dependencies dependencies, SavedListTiming timing,
                           QObject* parent = nullptr);

    static SavedListTexts screenTexts();
    // "d/M/yyyy" of the time's own fields, without leading zeros.
    static QString formatDate(const IsoDateTime& timestamp);

    // The link bar of a card.
    Q_INVOKABLE void openLink(const QString& text);

    // The edit dialog's starting values: "title", "lawTitle", "note", "link" (empty when none)
    // and "folderId" (null for the root).
    Q_INVOKABLE QVariantMap editValues(const QString& itemId) const;
    // "Simpan" of the edit dialog: the note and link trimmed (an empty link is none), the chosen
    // folder; then the list reloads.
    Q_INVOKABLE void saveEdit(const QString& itemId, const QString& note, const QString& link,
                              const QVariant& folderId);
    // The text of the delete dialog.
    Q_INVOKABLE QString deleteText(const QString& itemId) const;
    // "Hapus" of the delete dialog: removes the note, reloads and says so.
    Q_INVOKABLE void deleteAnnotation(const QString& itemId);

    static QString deletedText() { return QStringLiteral("Catatan berhasil dihapus"); }

protected:
    // QML's: the application's services handed to its engine.
    void classBegin() override;
    bool itemStoreUnread() const override;
    QList<SavedEntry> storeEntries() const override;
    QCoro::Task<void> fetchAndMergeItems() override;
    QCoro::Task<void> moveInStore(QString itemId, std::optional<QString> folderId) override;
    QVariantMap cardOf(const SavedEntry& entry) const override;
    QString openSource() const override { return QStringLiteral("annotations"); }
    void typingPauseEnded(const QString& text) override;

private:
    void attach(Dependencies dependencies);

    AnnotationsProvider* annotations_ = nullptr;
    std::function<void(QString)> openLink_;
};
