/*
 * Holds the note dialog of one law node: the saved notes of that node, and a form that either adds
 * a new note or edits one picked from the list. The form's fields, errors and editing target live
 * here. Each action changes them, then rebuild re-reads the notes and the folder items, and
 * formChanged tells QML about the form. Saving and deleting run as detached coroutines against the
 * annotations provider and log node activity; afterwards they touch this state only if it still
 * exists.
 */
#include "screens/viewer_screen/actions/note_dialog_state.h"

#include "providers/annotations_provider.h"
#include "providers/folders_provider.h"
#include "utils/async.h"
#include "utils/ecma_regex.h"
#include "widgets/messenger.h"

#include <QPointer>
#include <QVariantMap>

namespace {

// How long the saved-note confirmation stays visible, in milliseconds.
constexpr int kSavedMessageMs = 2000;

} // namespace

NoteDialogState::NoteDialogState(std::shared_ptr<const ViewerActionContext> context, LawNode node,
                                 QObject* parent)
    : FolderChoiceDialogState(context->folders, parent)
    , context_(std::move(context))
    , node_(std::move(node)) {
    rebuild();
}

QString NoteDialogState::title() const {
    return isEditing() ? QStringLiteral("Edit Catatan") : QStringLiteral("Catatan Hukum");
}

QString NoteDialogState::nodeLabel() const {
    // Example: type "Pasal" and number "5" give "PASAL 5".
    return (node_.type + u' ' + node_.number).toUpper();
}

QString NoteDialogState::notesHeading() const {
    return QStringLiteral("CATATAN TERSIMPAN (") + QString::number(notes_.size()) +
           QStringLiteral("):");
}

QString NoteDialogState::formHeading() const {
    return isEditing() ? QStringLiteral("EDIT CATATAN") : QStringLiteral("TAMBAH CATATAN BARU");
}

QString NoteDialogState::mainButtonText() const {
    return isEditing() ? QStringLiteral("Simpan Perubahan") : QStringLiteral("Tambah Catatan");
}

QString NoteDialogState::folderNameOf(const AnnotationItem& note) const {
    std::optional<QString> name;
    if (context_->folders)
        name = context_->folders->getFolderName(note.folderId);
    return name.value_or(QStringLiteral("Tanpa Folder"));
}

void NoteDialogState::setNoteText(const QString& text) {
    // Equal text emits nothing.
    if (text == noteText_)
        return;
    noteText_ = text;
    emit noteTextChanged();
}

void NoteDialogState::setLinkText(const QString& text) {
    if (text == linkText_)
        return;
    linkText_ = text;
    emit linkTextChanged();
}

QString NoteDialogState::checkNote(const QString& text) {
    // Blankness follows ECMAScript whitespace rules, so a note of only spaces or line breaks is
    // rejected.
    return isEcmaBlank(text) ? QStringLiteral("Catatan tidak boleh kosong") : QString();
}

QString NoteDialogState::checkLink(const QString& text) {
    if (text.isEmpty() || text.startsWith(u"http://") || text.startsWith(u"https://"))
        return QString();
    // A link of blanks only is no link at all: it is saved as none.
    if (isEcmaBlank(text))
        return QString();
    return QStringLiteral("Link harus diawali dengan http:// atau https://");
}

void NoteDialogState::rebuild() {
    // Without an annotations provider, the list is empty.
    notes_ = context_->annotations ? context_->annotations->getAnnotationsForNode(node_.id)
                                   : QList<AnnotationItem>();
    emit notesChanged();
    // The folder items are read last, as the base class requires.
    readFolderItems();
}

void NoteDialogState::clearForm() {
    // Writes the fields directly and emits nothing; callers rebuild and then call formChanged.
    editing_.reset();
    noteText_.clear();
    linkText_.clear();
    noteError_.clear();
    linkError_.clear();
    setSelectedFolderId(std::nullopt);
}

void NoteDialogState::formChanged() {
    // Every form signal is emitted together, because clearForm and edit bypass the setters.
    emit editingChanged();
    emit noteTextChanged();
    emit linkTextChanged();
    emit errorsChanged();
}

void NoteDialogState::setBusy(bool busy) {
    busy_ = busy;
    emit busyChanged();
}

QVariantList NoteDialogState::notesForQml() const {
    QVariantList out;
    for (const AnnotationItem& n : notes_)
        out.append(QVariantMap{{QStringLiteral("id"), n.id},
                               {QStringLiteral("folderName"), folderNameOf(n)},
                               {QStringLiteral("note"), n.note},
                               {QStringLiteral("editing"), editing_ && editing_->id == n.id}});
    return out;
}

void NoteDialogState::resetToNew() {
    clearForm();
    rebuild();
    formChanged();
}

void NoteDialogState::edit(const QString& noteId) {
    // Only ids from the last rebuilt list can be edited; an unknown id leaves the form as it is.
    for (const AnnotationItem& n : notes_) {
        if (n.id != noteId)
            continue;
        editing_ = n;
        noteText_ = n.note;
        // A note without a link shows an empty link field.
        linkText_ = n.link.value_or(QString());
        noteError_.clear();
        linkError_.clear();
        setSelectedFolderId(n.folderId);
        rebuild();
        formChanged();
        return;
    }
}

void NoteDialogState::remove(const QString& noteId) {
    async::startDetached(deleteNote(noteId), QStringLiteral("Failed to delete note: "));
}

QCoro::Task<void> NoteDialogState::deleteNote(QString noteId) {
    if (!context_->annotations)
        co_return;
    // Context and node are copied, so the delete and its activity log finish even if the dialog is
    // destroyed during the await.
    const std::shared_ptr<const ViewerActionContext> context = context_;
    const LawNode node = node_;
    const QPointer<NoteDialogState> self(this);
    co_await context->annotations->deleteAnnotationById(noteId);
    context->logNodeActivity(QStringLiteral("DELETE_ANNOTATION"), node);
    if (!self)
        co_return;
    // The form is cleared only when the deleted note was the one being edited; otherwise an
    // unsaved draft stays.
    const bool wasEditing = self->editing_ && self->editing_->id == noteId;
    if (wasEditing)
        self->clearForm();
    self->rebuild();
    if (wasEditing)
        self->formChanged();
}

void NoteDialogState::submit() {
    async::startDetached(save(), QStringLiteral("Failed to save note: "));
}

QCoro::Task<void> NoteDialogState::save() {
    // A save while another is in flight, or without an annotations provider, does nothing.
    if (busy_ || !context_->annotations)
        co_return;
    noteError_ = checkNote(noteText_);
    linkError_ = checkLink(linkText_);
    emit errorsChanged();
    if (!noteError_.isEmpty() || !linkError_.isEmpty())
        co_return;

    const QString note = ecmaTrim(noteText_);
    // A link that trims to empty is stored as none; checkLink lets blank links pass for this
    // reason.
    std::optional<QString> link = ecmaTrim(linkText_);
    if (link->isEmpty())
        link.reset();
    // Copies are taken before the await, so the provider call and the logging do not read this
    // object once it is suspended.
    const std::shared_ptr<const ViewerActionContext> context = context_;
    const LawNode node = node_;
    const std::optional<AnnotationItem> editing = editing_;
    const QPointer<NoteDialogState> self(this);

    setBusy(true);
    try {
        if (!editing) {
            AnnotationsProvider::NewAnnotation args;
            args.folderId = selectedFolderId();
            args.lawId = context->law.id;
            args.lawTitle = context->law.title;
            args.link = link;
            args.node = NodeFields(node);
            args.note = note;
            co_await context->annotations->addAnnotation(args);
            context->logNodeActivity(QStringLiteral("ADD_ANNOTATION"), node, note);
        } else {
            AnnotationsProvider::AnnotationEdit args;
            args.folderId = selectedFolderId();
            args.id = editing->id;
            args.link = link;
            args.note = note;
            co_await context->annotations->updateAnnotationById(args);
            context->logNodeActivity(QStringLiteral("UPDATE_ANNOTATION"), node, note);
        }
    } catch (...) {
        // A failed save re-enables the form and rethrows to the detached runner; the form keeps
        // its text, since clearForm is not reached.
        if (self)
            self->setBusy(false);
        throw;
    }
    if (!self)
        co_return;
    busy_ = false;
    // After success, the form goes back to a new note at the root folder, and the rebuilt list
    // includes the saved note.
    clearForm();
    rebuild();
    formChanged();
    emit busyChanged();
    if (Messenger* messenger = context_->messenger) {
        // Earlier messages are cleared before the confirmation, which stays for kSavedMessageMs
        // (2000 ms).
        messenger->clear();
        messenger->showText(QStringLiteral("Catatan berhasil disimpan"), QColor(), kSavedMessageMs);
    }
}

void NoteDialogState::dispose() {
    deleteLater();
}
