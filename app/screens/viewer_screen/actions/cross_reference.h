#pragma once

#include "models/law.h"
#include "screens/viewer_screen/actions/viewer_action_context.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QQmlEngine>
#include <QString>

#include <boost/json/object.hpp>

#include <functional>
#include <optional>

// One offer of the cross-references: the download of a regulation that the service has ("Unduh
// Peraturan") or the request for one that it lacks ("Peraturan Belum Tersedia"). The page shows it
// as a dialog; "accept" starts the offered work without waiting, "dismiss" (the other button or a
// tap outside) does nothing more. Either ends the offer; the offer belongs to the cross-references
// until the view disposes of it.
class ReferenceOffer : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the cross-references")
    Q_PROPERTY(QString kind READ kind CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString text READ text CONSTANT)
    Q_PROPERTY(QString acceptLabel READ acceptLabel CONSTANT)
public:
    ReferenceOffer(QString kind, QString title, QString text, QString acceptLabel,
                   std::function<void()> onAccept, QObject* parent = nullptr);

    QString kind() const { return kind_; } // "download" or "request"
    QString title() const { return title_; }
    QString text() const { return text_; }
    QString acceptLabel() const { return acceptLabel_; }

    Q_INVOKABLE void accept();
    Q_INVOKABLE void dismiss();
    // The view is done with the offer.
    Q_INVOKABLE void dispose();

private:
    QString kind_;
    QString title_;
    QString text_;
    QString acceptLabel_;
    std::function<void()> onAccept_;
    bool done_ = false;
};

// Following a reference to another regulation from one viewer: a stored regulation opens at once
// in a new viewer above this one; one that is not stored is looked up on the service (behind a
// waiting indicator that cannot be dismissed, with a 15-second deadline) and offered for download
// or, when the service lacks it, for a request. Everything after a wait is shown only while the
// viewer that started it is open (this object ends with it); the store work goes on regardless.
class CrossReferences : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the viewer's state")
    // The text of the open waiting indicator; empty when none is open.
    Q_PROPERTY(QString waitingText READ waitingText NOTIFY waitingChanged)
public:
    explicit CrossReferences(ViewerActionsDependencies dependencies, QObject* parent = nullptr);
    // What the viewer was given once it was made (the viewer's state gets the application's
    // services when its page takes it).
    void setDependencies(ViewerActionsDependencies dependencies);

    QString waitingText() const { return waitingText_; }
    bool isWaiting() const { return !waitingText_.isEmpty(); }

    // Opens the referenced regulation (focused on the node when one is given), or starts the
    // online check without waiting. Nothing while a waiting indicator is open.
    void navigateToTargetRegulation(const QString& id, std::optional<QString> targetNodeId);
    // An amendment badge: its target regulation focused on its target node. A badge without a
    // target regulation opens nothing (a debug line); one without a target node opens the
    // regulation unfocused.
    void showAmendmentDialog(const LinkedAmendment& amendment);

    QCoro::Task<void> checkAndHandleOnlineRegulation(QString id,
                                                     std::optional<QString> targetNodeId);
    void showDownloadConfirmationDialog(QString id, QString title, boost::json::object data,
                                        std::optional<QString> targetNodeId);
    QCoro::Task<void> downloadAndOpenRegulation(QString id, boost::json::object data,
                                                std::optional<QString> targetNodeId);
    void showRequestRegulationDialog(QString id);
    QCoro::Task<void> submitRequest(QString id);

    static QString checkingText() { return QStringLiteral("Memeriksa pustaka online..."); }
    static QString downloadingText() { return QStringLiteral("Mengunduh peraturan..."); }

signals:
    void waitingChanged();
    void offerOpened(ReferenceOffer* offer);

private:
    // Opens the waiting indicator; the number closes exactly that one.
    quint64 openWaiting(const QString& text);
    void closeWaiting(quint64 serial);
    const Law* storedLaw(const QString& id) const;
    // The transient messages of the flows (none without a messenger).
    void showSuccess(const QString& text) const;
    void showFailure(const QString& text) const;

    ViewerActionsDependencies deps_;
    QString waitingText_;
    quint64 waitingSerial_ = 0;
};
