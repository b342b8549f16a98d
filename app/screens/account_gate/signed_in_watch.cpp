#include "screens/account_gate/signed_in_watch.h"

#include "providers/auth_provider.h"

SignedInWatch::SignedInWatch(AuthProvider* auth, QObject* parent)
    : QObject(parent)
    , auth_(auth) {
    wasSignedIn_ = signedIn();
    if (auth_)
        connect(auth_, &AuthProvider::sessionChanged, this, [this] {
            if (signedIn() == wasSignedIn_)
                return;
            wasSignedIn_ = signedIn();
            emit signedInChanged();
        });
}

bool SignedInWatch::signedIn() const {
    return auth_ && auth_->isSignedIn();
}
