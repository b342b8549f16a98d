/*
 * Reports flips of the account holder's signed-in state, filtering its frequent sessionChanged()
 * calls down to those where signedIn() differs from the remembered value.
 */
#include "screens/account_gate/signed_in_watch.h"

#include "providers/auth_provider.h"

SignedInWatch::SignedInWatch(QObject* parent)
    : QObject(parent) {}

void SignedInWatch::watch(AuthProvider* auth) {
    disconnect(connection_);
    auth_ = auth;
    if (auth_)
        connection_ =
            connect(auth_, &AuthProvider::sessionChanged, this, &SignedInWatch::sessionChanged);
    // Compares at once, so switching holders or passing nullptr notifies when that flips the
    // state.
    sessionChanged();
}

void SignedInWatch::sessionChanged() {
    if (signedIn() == wasSignedIn_)
        return;
    wasSignedIn_ = signedIn();
    emit signedInChanged();
}

bool SignedInWatch::signedIn() const {
    return auth_ && auth_->isSignedIn();
}
