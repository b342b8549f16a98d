#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QQmlParserStatus>
#include <QVariantList>

#include <boost/json.hpp>

class AuthProvider;

// The state of the activity log ("/activity-logs"): the signed-in user's entries as the service
// recorded them, fetched when the screen opens and again on each refresh. A fetch never fails:
// without a token, on any failure and after an ended session the list is empty (the empty view).
// Fetches may overlap; each one sets the list when it ends.
class ActivityLogScreenState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY loadingChanged)
    // One map per entry (activity_log::toVariantMap), in the service's order.
    Q_PROPERTY(QVariantList cards READ cards NOTIFY cardsChanged)
public:
    // The screen's QML: the state takes the application's account holder handed to its engine
    // when QML begins to build it (classBegin).
    explicit ActivityLogScreenState(QObject* parent = nullptr);
    // On the given one (tests); start() begins the first fetch.
    explicit ActivityLogScreenState(AuthProvider* auth, QObject* parent = nullptr);

    // The first fetch, not awaited; runs once (QML starts it when the component is complete).
    void start();
    // The refresh button and pull-to-refresh: a fetch, not awaited.
    Q_INVOKABLE void refresh();
    QCoro::Task<void> loadLogs();

    bool isLoading() const { return isLoading_; }
    const QList<boost::json::object>& logs() const { return logs_; }
    QVariantList cards() const { return cards_; }

signals:
    void loadingChanged();
    void cardsChanged();

protected:
    // QML's: the application's services handed to its engine.
    void classBegin() override;
    void componentComplete() override { start(); }

private:
    QPointer<AuthProvider> auth_;
    bool started_ = false;
    bool isLoading_ = false;
    QList<boost::json::object> logs_;
    QVariantList cards_;
};
