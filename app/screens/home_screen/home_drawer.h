#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QQmlParserStatus>
#include <QString>
#include <QVariant>
#include <QVariantList>

class AuthProvider;
class Messenger;
class PageNavigation;

// The home screen's side drawer: its header (the guest or the signed-in user, following
// AuthProvider at once), its entries (the way to every other screen, the rating link) and the
// footer's legal link. The drawer's QML closes itself before it calls an entry's action, so that
// coming back from a screen shows the home screen with the drawer closed.
class HomeDrawerState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY signedInChanged)
    Q_PROPERTY(QString headerTitle READ headerTitle NOTIFY headerChanged)
    Q_PROPERTY(QString headerSubtitle READ headerSubtitle NOTIFY headerChanged)
    // The signed-in user's "profilePhoto" (a text or null) and "username" for the avatar.
    Q_PROPERTY(QVariant profilePhoto READ profilePhoto NOTIFY avatarChanged)
    Q_PROPERTY(QString username READ username NOTIFY avatarChanged)
    Q_PROPERTY(QVariantList entries READ entries CONSTANT)
    Q_PROPERTY(QString footerText READ footerText CONSTANT)
public:
    struct Dependencies {
        AuthProvider* auth = nullptr;
        PageNavigation* navigation = nullptr;
        Messenger* messenger = nullptr;
        // The two addresses of the rating link.
        QString storeAppUrl;
        QString storePageUrl;
    };

    // The drawer's QML: the state takes the application's services handed to its engine when
    // QML begins to build it (classBegin), and the build's addresses of the rating link.
    explicit HomeDrawerState(QObject* parent = nullptr);
    // On the given ones (tests).
    explicit HomeDrawerState(Dependencies dependencies, QObject* parent = nullptr);

    bool signedIn() const;
    // "Tamu (Offline)" for a guest, else the user's "username" (empty when absent).
    QString headerTitle() const;
    // "Silakan login untuk sinkronisasi" for a guest, else the user's "email" (empty when absent).
    QString headerSubtitle() const;
    QVariant profilePhoto() const;
    QString username() const;
    QString footerText() const { return QStringLiteral("Kavorind v1.0.8 \u2022 Offline First"); }

    // The entries from top to bottom, each a map with "kind" ("route", "rating" or "divider"),
    // "label", "icon" (an icon-font name) and, for a route, "route".
    static QVariantList entries();

    // A route entry (and the footer link): pushes the named route without arguments.
    Q_INVOKABLE void openRoute(const QString& route);
    // "Beri Nilai": opens storeAppUrl when it can be opened, otherwise storePageUrl. A step that
    // throws writes "Could not launch Play Store link: <error>" and shows
    // "Gagal membuka Google Play Store."; a page the system merely did not open shows nothing.
    Q_INVOKABLE void openRating();

    static QString ratingFailureText() {
        return QStringLiteral("Gagal membuka Google Play Store.");
    }

signals:
    void signedInChanged();
    void headerChanged();
    void avatarChanged();

protected:
    // QML's: the application's services handed to its engine.
    void classBegin() override;
    void componentComplete() override {}

private:
    // What the header shows, to announce only the parts that an account change changed.
    struct Shown {
        bool signedIn = false;
        QString title;
        QString subtitle;
        QVariant photo;
        QString username;
    };
    Shown shown() const;
    void attach(Dependencies dependencies);
    void authChanged();

    Dependencies deps_;
    Shown shown_;
};
