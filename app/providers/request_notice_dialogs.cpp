/*
 * Keeps the open request-notice dialogs as a list model whose rows QML shows as stacked dialogs.
 * open skips a notice already open for the same kind and request, otherwise appends a row with a
 * fresh id and ties the provider's sessionChanged to closeEndedSessions. acknowledge removes the
 * row first and then starts a detached mark-notified call. The title, content, icon and colour of
 * a row are not stored but derived from its kind each time data is asked.
 */
#include "providers/request_notice_dialogs.h"

#include "providers/auth_provider.h"
#include "utils/async.h"

RequestNoticeDialogs::RequestNoticeDialogs(QObject* parent)
    : QAbstractListModel(parent) {}

int RequestNoticeDialogs::open(Kind kind, const QString& requestId, const QString& requestTitle,
                               AuthProvider* provider) {
    // This runs before anything changes, so a repeated open returns the existing id with no new
    // row, no new connection and no countChanged.
    for (const Dialog& shown : std::as_const(dialogs_))
        if (shown.kind == kind && shown.requestId == requestId)
            return shown.dialogId;
    // Qt::UniqueConnection connects each provider only once, however many dialogs it opens. A null
    // provider gets no connection; its dialog closes at the next closeEndedSessions that another
    // provider triggers.
    if (provider)
        connect(provider, &AuthProvider::sessionChanged, this,
                &RequestNoticeDialogs::closeEndedSessions, Qt::UniqueConnection);
    Dialog d;
    // Ids start at 1 and only grow, so a closed dialog's id is never reused. A stale id passed to
    // acknowledge matches no row and does nothing.
    d.dialogId = nextId_++;
    d.kind = kind;
    d.requestId = requestId;
    d.requestTitle = requestTitle;
    d.provider = provider;
    const int row = int(dialogs_.size());
    beginInsertRows(QModelIndex(), row, row);
    dialogs_.append(d);
    endInsertRows();
    emit countChanged();
    return d.dialogId;
}

void RequestNoticeDialogs::acknowledge(int dialogId) {
    for (int row = 0; row < dialogs_.size(); ++row) {
        if (dialogs_[row].dialogId != dialogId)
            continue;
        // Copied because removeRow destroys the element; the copy keeps the provider, request id
        // and kind for the call below.
        const Dialog d = dialogs_[row];
        removeRow(row);
        // provider is a QPointer, so a destroyed AuthProvider reads as null and no call is made.
        if (d.provider)
            async::startDetached(d.provider->markRequestNotified(d.requestId, markValueFor(d.kind)),
                                 QStringLiteral("Failed to mark request as notified: "));
        return;
    }
}

void RequestNoticeDialogs::closeEndedSessions() {
    // Walks backwards so that removing a row does not shift the rows still to be visited.
    for (int row = int(dialogs_.size()) - 1; row >= 0; --row) {
        const AuthProvider* provider = dialogs_[row].provider;
        // A dialog with no provider, or whose provider was destroyed, is closed together with
        // those whose account signed out.
        if (!provider || !provider->isSignedIn())
            removeRow(row);
    }
}

void RequestNoticeDialogs::removeRow(int row) {
    beginRemoveRows(QModelIndex(), row, row);
    dialogs_.removeAt(row);
    endRemoveRows();
    emit countChanged();
}

QString RequestNoticeDialogs::titleFor(Kind kind) {
    return kind == Kind::fulfilled ? QStringLiteral("Request Terpenuhi")
                                   : QStringLiteral("Sedang Diproses");
}

QString RequestNoticeDialogs::contentFor(Kind kind, const QString& requestTitle) {
    if (kind == Kind::fulfilled)
        return QStringLiteral("Permohonan regulasi Anda:\n\n\"%1\"\n\ntelah selesai diproses dan "
                              "diunggah oleh admin! Silakan buka menu Pustaka untuk mengunduhnya "
                              "secara offline.")
            .arg(requestTitle);
    return QStringLiteral("Permohonan regulasi Anda:\n\n\"%1\"\n\nkini sedang diproses oleh admin. "
                          "Mohon tunggu proses unggahan berkas peraturan selesai.")
        .arg(requestTitle);
}

QString RequestNoticeDialogs::iconFor(Kind kind) {
    return kind == Kind::fulfilled ? QStringLiteral("check_circle") : QStringLiteral("sync");
}

QColor RequestNoticeDialogs::iconColorFor(Kind kind) {
    return kind == Kind::fulfilled ? QColor(0xFF4CAF50)  // green
                                   : QColor(0xFF448AFF); // blue accent
}

QString RequestNoticeDialogs::markValueFor(Kind kind) {
    return kind == Kind::fulfilled ? QStringLiteral("selesai") : QStringLiteral("diproses");
}

int RequestNoticeDialogs::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(dialogs_.size());
}

QVariant RequestNoticeDialogs::data(const QModelIndex& index, int role) const {
    // Guards against rows that went out of range, returning an invalid QVariant rather than
    // indexing past the list.
    if (!index.isValid() || index.row() < 0 || index.row() >= dialogs_.size())
        return QVariant();
    const Dialog& d = dialogs_[index.row()];
    switch (role) {
    case DialogIdRole:
        return d.dialogId;
    case KindRole:
        return d.kind == Kind::fulfilled ? QStringLiteral("fulfilled")
                                         : QStringLiteral("processing");
    case TitleRole:
        return titleFor(d.kind);
    case ContentRole:
        return contentFor(d.kind, d.requestTitle);
    case IconRole:
        return iconFor(d.kind);
    case IconColorRole:
        return iconColorFor(d.kind);
    default:
        return QVariant();
    }
}

QHash<int, QByteArray> RequestNoticeDialogs::roleNames() const {
    return {{DialogIdRole, "dialogId"},   {KindRole, "kind"},     {TitleRole, "titleText"},
            {ContentRole, "contentText"}, {IconRole, "iconName"}, {IconColorRole, "iconColor"}};
}
