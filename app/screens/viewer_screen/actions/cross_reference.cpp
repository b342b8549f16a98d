/*
 * Follows a reference from one viewer to another regulation. A stored regulation opens through the
 * viewer-opening callback; otherwise a coroutine asks the service for it and then emits a
 * ReferenceOffer to download it or to request it. A waiting text, tied to a serial number, blocks
 * further navigation while a check or download runs. Each coroutine holds a QPointer, so it shows
 * messages, closes the wait or opens a viewer only while this object still exists. Each flow
 * throws its failures as ReferenceError, and the coroutine's catch turns them into one failure
 * message.
 */
#include "screens/viewer_screen/actions/cross_reference.h"

#include "providers/auth_provider.h"
#include "providers/database_provider.h"
#include "service/api_envelope.h"
#include "utils/async.h"
#include "utils/debug_log.h"
#include "utils/failure_text.h"
#include "utils/json_text.h"
#include "widgets/messenger.h"

#include <QPointer>

#include <stdexcept>

namespace {

// A failure of a reference's flow, with the text that its message shows (and, for a failure of
// the service, the English one of the debug log).
class ReferenceError : public UserFailure {
public:
    // The same text serves the log and the user, for failures that this code finds itself rather
    // than ones the service reports.
    explicit ReferenceError(const QString& text)
        : UserFailure(text, text) {}
    ReferenceError(const QString& logText, const QString& userText)
        : UserFailure(logText, userText) {}
};

} // namespace

// ---- ReferenceOffer ----

ReferenceOffer::ReferenceOffer(QString kind, QString title, QString text, QString acceptLabel,
                               std::function<void()> onAccept, QObject* parent)
    : QObject(parent)
    , kind_(std::move(kind))
    , title_(std::move(title))
    , text_(std::move(text))
    , acceptLabel_(std::move(acceptLabel))
    , onAccept_(std::move(onAccept)) {}

// Only the first accept runs the callback; a later accept, or one after dismiss, does nothing, so
// a double tap cannot start the download or the request twice.
void ReferenceOffer::accept() {
    if (done_)
        return;
    done_ = true;
    if (onAccept_)
        onAccept_();
}

// Marks the offer as done so that a later accept runs nothing; the object itself stays until
// dispose.
void ReferenceOffer::dismiss() {
    done_ = true;
}

// The offer is parented to the cross-references and has C++ ownership, so only this call or the
// end of its parent frees it; deleteLater defers the deletion until control returns to the event
// loop.
void ReferenceOffer::dispose() {
    deleteLater();
}

// ---- CrossReferences ----

CrossReferences::CrossReferences(ViewerActionsDependencies dependencies, QObject* parent)
    : QObject(parent)
    , deps_(std::move(dependencies)) {}

void CrossReferences::setDependencies(ViewerActionsDependencies dependencies) {
    deps_ = std::move(dependencies);
}

// Each call raises the serial and returns it, so a newer wait supersedes an older one: with wait 3
// open, a new wait gets 4, and a later closeWaiting(3) is ignored.
quint64 CrossReferences::openWaiting(const QString& text) {
    waitingText_ = text;
    emit waitingChanged();
    return ++waitingSerial_;
}

void CrossReferences::closeWaiting(quint64 serial) {
    // Ignores a stale serial and an already closed wait, so waitingChanged is emitted only when
    // the text really goes from set to empty.
    if (serial != waitingSerial_ || waitingText_.isEmpty())
        return;
    waitingText_.clear();
    emit waitingChanged();
}

// The pointer points into the list that the database returns; it is null without a database or
// when no law has the id.
const Law* CrossReferences::storedLaw(const QString& id) const {
    if (!deps_.database)
        return nullptr;
    for (const Law& law : deps_.database->laws())
        if (law.id == id)
            return &law;
    return nullptr;
}

void CrossReferences::navigateToTargetRegulation(const QString& id,
                                                 std::optional<QString> targetNodeId) {
    // While a check or download is running, a second reference is dropped, not queued.
    if (isWaiting())
        return;
    // An empty node id counts as no target, so the viewer opens unfocused.
    if (targetNodeId && targetNodeId->isEmpty())
        targetNodeId.reset();
    if (const Law* law = storedLaw(id)) {
        if (deps_.openViewer)
            deps_.openViewer(*law, std::move(targetNodeId));
        return;
    }
    // Only a regulation that is not stored reaches the online check, which runs detached with this
    // prefix for its failures.
    async::startDetached(checkAndHandleOnlineRegulation(id, std::move(targetNodeId)),
                         QStringLiteral("Failed to check regulation online: "));
}

void CrossReferences::showAmendmentDialog(const LinkedAmendment& amendment) {
    if (amendment.targetRegulationId.isEmpty()) {
        debug_log::failure(lcViewer(),
                           QStringLiteral("Amendment link without a target regulation"));
        return;
    }
    std::optional<QString> node;
    if (!amendment.targetNodeId.isEmpty())
        node = amendment.targetNodeId;
    navigateToTargetRegulation(amendment.targetRegulationId, std::move(node));
}

QCoro::Task<void>
CrossReferences::checkAndHandleOnlineRegulation(QString id, std::optional<QString> targetNodeId) {
    // The QPointer becomes null if this object is destroyed while the request is pending; it is
    // checked after the await.
    const QPointer<CrossReferences> self(this);
    const quint64 waiting = openWaiting(checkingText());
    // The client is read once, before any suspension.
    service::ServiceClient* client = deps_.client;
    try {
        // An id that pathSegment rejects fails before any request is made.
        const std::optional<QString> segment = service::pathSegment(id);
        if (!segment)
            throw ReferenceError(QStringLiteral("ID peraturan tidak valid"));
        if (!client)
            throw ReferenceError(QStringLiteral("layanan tidak tersedia"));
        // The check receives the whole regulation.
        service::CallOptions options = service::CallOptions::regulationDownload();
        // The deadline comes from the dependencies and replaces the one in the download preset.
        options.timeout = deps_.onlineCheckTimeout;
        // A bearer token is attached only when the auth provider exists and currently has a token.
        if (deps_.auth && deps_.auth->token())
            options.bearer = *deps_.auth->token();
        const QString path = QStringLiteral("/regulations/") + *segment;
        const service::Response r = co_await client->get(path, options);
        // If this object is gone, nothing is shown and the wait is left untouched.
        if (!self)
            co_return;
        closeWaiting(waiting);
        // A request that got no answer becomes a failure carrying the response's log text and user
        // text.
        if (!r.answered())
            throw ReferenceError(r.error, r.userError);
        // The download offer appears only for a 200 with a readable, successful envelope whose
        // data is present. Any other status, an unsuccessful envelope or absent data falls through
        // to the request offer. An unreadable envelope, non-object data or a non-string title
        // throws instead.
        if (r.status == 200) {
            const ApiEnvelope answer = ApiEnvelope::read(r.body);
            if (!answer.isReadable())
                throw ReferenceError(answer.error(), answer.userError());
            if (answer.succeeded()) {
                if (const boost::json::value* data = answer.findPresent("data")) {
                    if (!data->is_object())
                        throw ReferenceError(QStringLiteral("data peraturan tidak valid"));
                    const boost::json::object& object = data->as_object();
                    // This default title is used when the data has no title or a null one.
                    QString title = QStringLiteral("Peraturan Rujukan");
                    if (const boost::json::value* t = object.if_contains("title");
                        t && !t->is_null()) {
                        if (!t->is_string())
                            throw ReferenceError(QStringLiteral("judul peraturan tidak valid"));
                        title = json_text::toQString(t->as_string());
                    }
                    // The fetched object travels with the offer, so accepting saves it without
                    // asking the service again.
                    showDownloadConfirmationDialog(id, title, object, targetNodeId);
                    co_return;
                }
            }
        }
        // The wait was already closed above, so the offer appears with no indicator open.
        showRequestRegulationDialog(id);
    } catch (const std::exception& e) {
        // A throw before the await leaves the wait open, so it is closed here as well; a second
        // close of the same serial does nothing.
        if (self) {
            self->closeWaiting(waiting);
            self->showFailure(QStringLiteral("Koneksi bermasalah: ") + failure_text::of(e));
        }
    }
}

void CrossReferences::showDownloadConfirmationDialog(QString id, QString title,
                                                     boost::json::object data,
                                                     std::optional<QString> targetNodeId) {
    // The callback captures a QPointer plus copies of id, data and node, so accepting after this
    // object is gone starts nothing.
    const QPointer<CrossReferences> self(this);
    auto* offer = new ReferenceOffer(
        QStringLiteral("download"), QStringLiteral("Unduh Peraturan"),
        QStringLiteral("Peraturan \"") + title +
            QStringLiteral("\" belum terpasang secara offline. Apakah Anda ingin mengunduhnya "
                           "sekarang?"),
        QStringLiteral("Unduh"),
        [self, id, data, targetNodeId] {
            if (self)
                async::startDetached(self->downloadAndOpenRegulation(id, data, targetNodeId),
                                     QStringLiteral("Failed to download regulation: "));
        },
        this);
    // C++ ownership keeps the QML engine from deleting the offer once it reaches QML; it lives
    // until dispose or until this object, its parent, ends.
    QJSEngine::setObjectOwnership(offer, QJSEngine::CppOwnership);
    emit offerOpened(offer);
}

QCoro::Task<void> CrossReferences::downloadAndOpenRegulation(QString id, boost::json::object data,
                                                             std::optional<QString> targetNodeId) {
    const QPointer<CrossReferences> self(this);
    const quint64 waiting = openWaiting(downloadingText());
    // The database and the opener are copied before the await, so the save and the lookup after it
    // run even if this object ends. Only the messages and the opening depend on self.
    DatabaseProvider* database = deps_.database;
    const auto openViewer = deps_.openViewer;
    try {
        if (!database)
            throw ReferenceError(QStringLiteral("penyimpanan tidak tersedia"));
        const QString jsonText = json_text::serialize(data);
        co_await database->saveRegulation(jsonText, id);
        if (self)
            self->closeWaiting(waiting);
        const Law* stored = nullptr;
        // The store is searched again after the save; if the id is still not among the laws, the
        // save counts as failed.
        for (const Law& law : database->laws()) {
            if (law.id == id) {
                stored = &law;
                break;
            }
        }
        if (!stored)
            throw ReferenceError(QStringLiteral("peraturan tidak ditemukan setelah disimpan"));
        if (self) {
            self->showSuccess(QStringLiteral("Berhasil mengunduh peraturan!"));
            if (openViewer)
                openViewer(*stored, targetNodeId);
        }
    } catch (const std::exception& e) {
        if (self) {
            self->closeWaiting(waiting);
            self->showFailure(QStringLiteral("Gagal menyimpan peraturan offline: ") +
                              failure_text::of(e));
        }
    }
}

void CrossReferences::showRequestRegulationDialog(QString id) {
    const QPointer<CrossReferences> self(this);
    auto* offer = new ReferenceOffer(
        QStringLiteral("request"), QStringLiteral("Peraturan Belum Tersedia"),
        QStringLiteral("Peraturan yang dirujuk belum tersedia di pustaka online. Apakah Anda ingin "
                       "mengajukan permohonan agar admin mengunggah peraturan ini?"),
        QStringLiteral("Ajukan Request"),
        [self, id] {
            if (self)
                async::startDetached(self->submitRequest(id),
                                     QStringLiteral("Failed to request regulation: "));
        },
        this);
    QJSEngine::setObjectOwnership(offer, QJSEngine::CppOwnership);
    emit offerOpened(offer);
}

QCoro::Task<void> CrossReferences::submitRequest(QString id) {
    // Without an auth provider, accepting the request offer does nothing at all, not even a
    // message.
    AuthProvider* auth = deps_.auth;
    if (!auth)
        co_return;
    const QPointer<CrossReferences> self(this);
    const QString title = QStringLiteral("Request ID: ") + id;
    const QString details = QStringLiteral("Pengguna merequest peraturan rujukan dengan ID ") + id +
                            QStringLiteral(" yang belum tersedia di server.");
    const AccountResult result = co_await auth->requestRegulation(title, details);
    if (!self)
        co_return;
    // The provider's own message is preferred; the fixed texts are used only when it is empty,
    // chosen by success.
    QString message = result.message();
    if (message.isEmpty())
        message = result.success() ? QStringLiteral("Permintaan peraturan berhasil dikirim.")
                                   : QStringLiteral("Permintaan peraturan gagal dikirim.");
    if (result.success())
        showSuccess(message);
    else
        showFailure(message);
}

void CrossReferences::showSuccess(const QString& text) const {
    if (deps_.messenger)
        deps_.messenger->showSuccess(text);
}

void CrossReferences::showFailure(const QString& text) const {
    if (deps_.messenger)
        deps_.messenger->showFailure(text);
}
