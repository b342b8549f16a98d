#pragma once

#include "models/annotation_item.h"
#include "models/law.h"
#include "screens/viewer_screen/actions/folder_choice.h"
#include "screens/viewer_screen/actions/viewer_action_context.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QQmlEngine>
#include <QString>
#include <QVariantList>

#include <memory>
#include <optional>

// The note dialog of one node: the node's saved notes (edit, delete), and the form that writes a
// new note or edits one, with its folder and an optional web link. It shows what it read at its
// last rebuild; only its own actions rebuild it. While a save runs the main button does nothing,
// so a second tap makes no second note.
class NoteDialogState : public FolderChoiceDialogState {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("opened by the provision actions")
    Q_PROPERTY(QString nodeLabel READ nodeLabel CONSTANT)
    // Whether the form edits a saved note, and the texts that follow from it.
    Q_PROPERTY(bool editing READ isEditing NOTIFY editingChanged)
    Q_PROPERTY(QString editingId READ editingId NOTIFY editingChanged)
    Q_PROPERTY(QString title READ title NOTIFY editingChanged)
    Q_PROPERTY(QString formHeading READ formHeading NOTIFY editingChanged)
    Q_PROPERTY(QString mainButtonText READ mainButtonText NOTIFY editingChanged)
    // Maps with "id", "folderName", "note" and "editing", in the store's order.
    Q_PROPERTY(QVariantList notes READ notesForQml NOTIFY notesChanged)
    Q_PROPERTY(QString notesHeading READ notesHeading NOTIFY notesChanged)
    Q_PROPERTY(QString noteText READ noteText WRITE setNoteText NOTIFY noteTextChanged)
    Q_PROPERTY(QString linkText READ linkText WRITE setLinkText NOTIFY linkTextChanged)
    // The two field checks of the last save.
    Q_PROPERTY(QString noteError READ noteError NOTIFY errorsChanged)
    Q_PROPERTY(QString linkError READ linkError NOTIFY errorsChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
public:
    NoteDialogState(std::shared_ptr<const ViewerActionContext> context, LawNode node,
                    QObject* parent = nullptr);

    const LawNode& node() const { return node_; }
    QString title() const;
    QString nodeLabel() const;
    bool isEditing() const { return editing_.has_value(); }
    const std::optional<AnnotationItem>& editingNote() const { return editing_; }
    QString editingId() const { return editing_ ? editing_->id : QString(); }
    QString notesHeading() const;
    QString formHeading() const;
    QString mainButtonText() const;
    const QList<AnnotationItem>& nodeNotes() const { return notes_; }
    // The card's folder: its name, or "Tanpa Folder".
    QString folderNameOf(const AnnotationItem& note) const;
    QString noteText() const { return noteText_; }
    void setNoteText(const QString& text);
    QString linkText() const { return linkText_; }
    void setLinkText(const QString& text);
    QString noteError() const { return noteError_; }
    QString linkError() const { return linkError_; }
    bool busy() const { return busy_; }

    // The two field checks: the message of a failing field, else empty.
    static QString checkNote(const QString& text);
    static QString checkLink(const QString& text);

    // "+ Buat Baru" and "Batal Edit": a new note with an empty form.
    Q_INVOKABLE void resetToNew();
    // The edit button of a card.
    Q_INVOKABLE void edit(const QString& noteId);
    // The delete button of a card (no confirmation).
    Q_INVOKABLE void remove(const QString& noteId);
    QCoro::Task<void> deleteNote(QString noteId);
    // The main button ("Tambah Catatan" / "Simpan Perubahan").
    Q_INVOKABLE void submit();
    QCoro::Task<void> save();
    // The view is done with the state ("Tutup" or a tap outside): unsaved input is dropped.
    Q_INVOKABLE void dispose();

signals:
    void editingChanged();
    void notesChanged();
    void noteTextChanged();
    void linkTextChanged();
    void errorsChanged();
    void busyChanged();

private:
    void rebuild() override;
    void clearForm();
    // The form was filled or cleared as a whole.
    void formChanged();
    void setBusy(bool busy);
    QVariantList notesForQml() const;

    std::shared_ptr<const ViewerActionContext> context_;
    LawNode node_;
    std::optional<AnnotationItem> editing_;
    QString noteText_;
    QString linkText_;
    QString noteError_;
    QString linkError_;
    QList<AnnotationItem> notes_;
    bool busy_ = false;
};
