#pragma once

#include "screens/page_navigation.h"
#include "utils/qml_instances.h"

#include <QObject>
#include <QQmlEngine>
#include <QUrl>
#include <QVariantMap>

// The application's navigator over the root's stack of pages. Routes are pushed by name from the
// route table; screens constructed with arguments (the viewer, the summary) are pushed with their
// properties. The navigator asks the root's StackView for each change through a signal, which the
// root handles at once; the root reports its depth back. QML reaches it as the singleton
// "Navigator".
class Navigator : public QObject, public PageNavigation {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    KAVORIND_QML_INSTANCE(Navigator)
    Q_PROPERTY(bool hasContext READ hasContext NOTIFY contextChanged)
    Q_PROPERTY(int depth READ depth NOTIFY depthChanged)
public:
    explicit Navigator(QObject* parent);

    // The root's stack of pages exists (attach) or is gone (detach); the root handles the
    // request signals below while attached.
    Q_INVOKABLE void attach(QObject* stackHost);
    Q_INVOKABLE void detach(QObject* stackHost);
    // The root's stack changed its depth.
    Q_INVOKABLE void setDepth(int depth);

    bool hasContext() const override { return host_ != nullptr; }
    int depth() const override { return hasContext() ? depth_ : 0; }

    Q_INVOKABLE bool pushNamed(const QString& route) override;
    Q_INVOKABLE bool pushNamedAndRemoveUntilFirst(const QString& route) override;
    // A page of the application module (file relative to the module root) with properties.
    Q_INVOKABLE bool pushPage(const QUrl& page, const QVariantMap& properties = {}) override;
    bool pushItem(QObject* page) override;
    bool holdItem(QObject* page) override;
    Q_INVOKABLE bool replacePage(const QUrl& page, const QVariantMap& properties = {}) override;
    Q_INVOKABLE bool pop() override;
    QObject* pageOwner() override { return this; }

signals:
    void contextChanged();
    void depthChanged();
    void routePushed(const QString& route);

    // Requests to the root's stack.
    void pushRequested(const QUrl& page, const QVariantMap& properties);
    void pushItemRequested(QObject* page);
    void pushAboveFirstRequested(const QUrl& page, const QVariantMap& properties);
    void replaceRequested(const QUrl& page, const QVariantMap& properties);
    void popRequested();

private:
    QObject* host_ = nullptr;
    int depth_ = 0;
};
