#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPointer>

class AuthProvider;

// Whether the account holder has a signed-in user, for the screens that show a sign-in prompt
// instead of their content when signed out (support reports, regulation request).
// signedInChanged() comes only when that flips: the holder's sessionChanged() also carries every
// change of the user record and the start and end of its operations.
class SignedInWatch : public QObject {
    Q_OBJECT
public:
    explicit SignedInWatch(QObject* parent = nullptr);

    // Follows auth from now on (nullptr: signed out, nothing followed). Notifies when that flips
    // what signedIn() says.
    void watch(AuthProvider* auth);
    bool signedIn() const;

signals:
    void signedInChanged();

private:
    void sessionChanged();

    QPointer<AuthProvider> auth_;
    QMetaObject::Connection connection_;
    bool wasSignedIn_ = false;
};
