/*
 * Holds the regulation-request form for QML and sends it through the account holder. Dependencies
 * come either from the constructor or from the screen services found when QML starts building the
 * object; attach stores them and points the signed-in watch at the holder. submit starts
 * submitRequest without awaiting it. The title is checked first, isSubmitting_ blocks a second
 * send, and the outcome is either the sent() signal or a failure message.
 */
#include "screens/request_screen/request_screen.h"

#include "providers/auth_provider.h"
#include "screens/screen_services.h"
#include "utils/async.h"
#include "utils/ecma_regex.h"
#include "widgets/messenger.h"

RequestScreenState::RequestScreenState(QObject* parent)
    : QObject(parent) {
    // Relays the watch's change so the signedIn property notifies QML.
    connect(&signedInWatch_, &SignedInWatch::signedInChanged, this,
            &RequestScreenState::signedInChanged);
}

RequestScreenState::RequestScreenState(Dependencies dependencies, QObject* parent)
    : RequestScreenState(parent) {
    attach(dependencies);
}

void RequestScreenState::classBegin() {
    // When no services are found the dependencies stay null, and submitRequest then stops after
    // the title check.
    if (const ScreenServices* s = ScreenServices::of(this))
        attach({s->auth, s->messenger});
}

void RequestScreenState::attach(Dependencies dependencies) {
    deps_ = dependencies;
    auth_ = dependencies.auth;
    signedInWatch_.watch(dependencies.auth);
}

bool RequestScreenState::signedIn() const {
    return signedInWatch_.signedIn();
}

void RequestScreenState::setTitle(const QString& text) {
    if (text == title_)
        return;
    title_ = text;
    emit titleChanged();
}

void RequestScreenState::setDetails(const QString& text) {
    if (text == details_)
        return;
    details_ = text;
    emit detailsChanged();
}

QString RequestScreenState::titleErrorOf(const QString& title) {
    return isEcmaBlank(title) ? QStringLiteral("Judul peraturan wajib diisi") : QString();
}

void RequestScreenState::submit() {
    // A quick check before starting the coroutine; submitRequest checks again because it is public
    // and can be called directly.
    if (isSubmitting_)
        return;
    async::startDetached(submitRequest(), QStringLiteral("Failed to send regulation request: "));
}

QCoro::Task<void> RequestScreenState::submitRequest() {
    // The guard lets the code after the await tell whether the state was destroyed while the
    // request ran.
    const QPointer<RequestScreenState> self(this);
    const QString titleError = titleErrorOf(title_);
    // The error is recomputed on each send, so a corrected title clears the old message on the
    // next attempt.
    if (titleError != titleError_) {
        titleError_ = titleError;
        emit titleErrorChanged();
    }
    if (!titleError_.isEmpty() || isSubmitting_ || !auth_)
        co_return;

    isSubmitting_ = true;
    emit submittingChanged();
    const QPointer<AuthProvider> auth = auth_;
    // Title and details are trimmed only for sending; the fields keep what the user typed.
    auto request = auth->requestRegulation(ecmaTrim(title_), ecmaTrim(details_));
    const AccountResult result = co_await std::move(request);
    // Once the state is destroyed no member may be touched, so nothing more happens.
    if (!self)
        co_return;
    isSubmitting_ = false;
    emit submittingChanged();

    if (result.success()) {
        emit sent();
        co_return;
    }
    const QString message = result.message();
    if (deps_.messenger)
        deps_.messenger->showFailure(message.isEmpty() ? failedText() : message);
}
