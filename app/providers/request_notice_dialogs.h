#pragma once

#include <QAbstractListModel>
#include <QColor>
#include <QPointer>
#include <QQmlEngine>
#include <QString>

class AuthProvider;

// The request-notice dialogs open over one screen (the home screen), as a list model that
// RequestNoticeDialogHost.qml shows: one modal dialog per entry, later entries over earlier ones.
// AuthProvider::checkRequestNotifications() opens entries here while the object lives; a notice
// that is open already (the same request and kind) is not opened again by a later check. "Bagus"
// (acknowledge) closes one and tells the service that the user has seen that status. When the
// session of the account that opened them ends, every notice closes without a word to the service.
class RequestNoticeDialogs : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum class Kind { fulfilled, processing };
    Q_ENUM(Kind)

    enum Role {
        DialogIdRole = Qt::UserRole + 1,
        KindRole,
        TitleRole,
        ContentRole,
        IconRole,
        IconColorRole,
    };

    struct Dialog {
        int dialogId = 0;
        Kind kind = Kind::fulfilled;
        QString requestId;
        QString requestTitle;
        QPointer<AuthProvider> provider; // who sends the mark-notified call
    };

    explicit RequestNoticeDialogs(QObject* parent = nullptr);

    // Opens one more dialog and returns its id; the id of the open one when this notice is open
    // already.
    int open(Kind kind, const QString& requestId, const QString& requestTitle,
             AuthProvider* provider);
    // "Bagus": closes the dialog, then sends the mark-notified call with the token held at this
    // moment (nothing when no one is signed in any more).
    Q_INVOKABLE void acknowledge(int dialogId);

    int count() const { return int(dialogs_.size()); }
    const QList<Dialog>& dialogs() const { return dialogs_; }

    // The texts and looks of the two dialogs.
    static QString titleFor(Kind kind);
    static QString contentFor(Kind kind, const QString& requestTitle);
    static QString iconFor(Kind kind);
    static QColor iconColorFor(Kind kind);
    // The status the service is told the user has seen: "selesai" or "diproses".
    static QString markValueFor(Kind kind);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();

private:
    // Closes the notices whose account is no longer signed in.
    void closeEndedSessions();
    void removeRow(int row);

    QList<Dialog> dialogs_;
    int nextId_ = 1;
};
