#pragma once

#include <QObject>
#include <QPointer>

class AuthProvider;

// Whether the account holder has a signed-in user, for the screens that show a sign-in prompt
// instead of their content when signed out (support reports, regulation request).
// signedInChanged() comes only when that flips: the holder's own changed() also carries every
// change of the user record and of the notifications.
class SignedInWatch : public QObject {
    Q_OBJECT
public:
    explicit SignedInWatch(AuthProvider* auth, QObject* parent = nullptr);

    bool signedIn() const;

signals:
    void signedInChanged();

private:
    QPointer<AuthProvider> auth_;
    bool wasSignedIn_ = false;
};
