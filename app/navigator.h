#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QUrl>
#include <QVariantMap>

// The application's navigator over the root's stack of pages. Routes are pushed by name from the
// route table; screens constructed with arguments (the viewer, the summary) are pushed with their
// properties. QML reaches it as the singleton "Navigator".
class Navigator : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool hasContext READ hasContext NOTIFY contextChanged)
    Q_PROPERTY(int depth READ depth NOTIFY depthChanged)
public:
    static Navigator* create(QQmlEngine*, QJSEngine*);

    // Called by the root with its stack host: a QML object with the functions
    // pushPage(url, properties), pushPageAboveFirst(url, properties), replacePage(url,
    // properties), popPage() and pageDepth().
    Q_INVOKABLE void attach(QObject* stackHost);
    Q_INVOKABLE void detach(QObject* stackHost);
    bool hasContext() const { return !host_.isNull(); }
    int depth() const;

    // Pushes the named route; false when there is no context or no such route.
    Q_INVOKABLE bool pushNamed(const QString& route);
    // Pushes the named route and removes every page above the first one.
    Q_INVOKABLE bool pushNamedAndRemoveUntilFirst(const QString& route);
    // Pushes a page of the application module (file relative to the module root) with properties.
    Q_INVOKABLE bool pushPage(const QUrl& url, const QVariantMap& properties = {});
    // Replaces the page on top with a page of the application module.
    Q_INVOKABLE bool replacePage(const QUrl& url, const QVariantMap& properties = {});
    Q_INVOKABLE bool pop();

    // Called by the stack host when its depth changes.
    Q_INVOKABLE void notifyDepthChanged() { emit depthChanged(); }

signals:
    void contextChanged();
    void depthChanged();
    void routePushed(const QString& route);

private:
    friend class NotificationHelper;
    // Only NotificationHelper::navigatorKey() makes the one navigator (QML must not make another).
    Navigator() = default;

    QPointer<QObject> host_;
};
