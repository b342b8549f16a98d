#pragma once

#include "screens/account_gate/signed_in_watch.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QQmlParserStatus>
#include <QString>
#include <QVariantList>

#include <boost/json.hpp>

class AuthProvider;
class Messenger;
namespace service {
class ServiceClient;
}

// The state of the support reports screen ("/support-reports"): the report form (category,
// title, description, checked only when sent) and the history of the reports sent, with their
// status and the operator's reply. Follows the account holder: signed out, the screen shows the
// sign-in prompt instead of the tabs and loads nothing.
//
// Neither request is judged by the session rule: no answer here ends the session. Messages are
// shown only while the screen is open.
class ReportsScreenState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY signedInChanged)
    Q_PROPERTY(int currentTab READ currentTab WRITE setCurrentTab NOTIFY currentTabChanged)
    Q_PROPERTY(QVariantList categoryChoices READ categoryChoices CONSTANT)
    // The form: each field notifies alone, the two messages of a check together.
    Q_PROPERTY(QString category READ category WRITE setCategory NOTIFY categoryChanged)
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY titleChanged)
    Q_PROPERTY(QString description READ description WRITE setDescription NOTIFY descriptionChanged)
    Q_PROPERTY(QString titleError READ titleError NOTIFY fieldErrorsChanged)
    Q_PROPERTY(QString descriptionError READ descriptionError NOTIFY fieldErrorsChanged)
    Q_PROPERTY(bool isSubmitting READ isSubmitting NOTIFY submittingChanged)
    // The history.
    Q_PROPERTY(bool isHistoryLoading READ isHistoryLoading NOTIFY historyLoadingChanged)
    // One map per report (support_report::cardOf), in the service's order.
    Q_PROPERTY(QVariantList reportCards READ reportCards NOTIFY historyChanged)
public:
    struct Dependencies {
        AuthProvider* auth = nullptr;
        service::ServiceClient* client = nullptr;
        Messenger* messenger = nullptr;
    };

    // The form tab and the history tab.
    enum Tab { FormTab = 0, HistoryTab = 1 };
    Q_ENUM(Tab)

    // The screen's QML: the state takes the application's account holder, service client and
    // messages handed to its engine when QML begins to build it (classBegin).
    explicit ReportsScreenState(QObject* parent = nullptr);
    // On the given ones (tests); start() begins the work.
    explicit ReportsScreenState(Dependencies dependencies, QObject* parent = nullptr);

    // The opening of the screen: loads the history when signed in. Runs once.
    void start();

    bool signedIn() const;
    int currentTab() const { return currentTab_; }
    void setCurrentTab(int tab);
    QVariantList categoryChoices() const;
    QString category() const { return category_; }
    // Only the three category values are taken.
    void setCategory(const QString& value);
    QString title() const { return title_; }
    void setTitle(const QString& text);
    QString description() const { return description_; }
    void setDescription(const QString& text);
    QString titleError() const { return titleError_; }
    QString descriptionError() const { return descriptionError_; }
    bool isHistoryLoading() const { return isHistoryLoading_; }
    bool isSubmitting() const { return isSubmitting_; }
    const QList<boost::json::object>& reports() const { return reports_; }
    QVariantList reportCards() const { return reportCards_; }

    // The send button: checks the form and sends, not awaited (nothing while a send runs).
    Q_INVOKABLE void submit();
    // Pull-to-refresh of the history, not awaited.
    Q_INVOKABLE void refreshHistory();

    QCoro::Task<void> submitReport();
    QCoro::Task<void> loadHistory();

    static QString sentText() { return QStringLiteral("Laporan Anda berhasil dikirim!"); }

signals:
    void signedInChanged();
    void currentTabChanged();
    void categoryChanged();
    void titleChanged();
    void descriptionChanged();
    void fieldErrorsChanged();
    void submittingChanged();
    void historyLoadingChanged();
    void historyChanged();

protected:
    // QML's: the application's services handed to its engine.
    void classBegin() override;
    void componentComplete() override { start(); }

private:
    void attach(Dependencies dependencies);
    void setReports(QList<boost::json::object> reports);
    void setHistoryLoading(bool loading);
    void showFailure(const QString& text);

    Dependencies deps_;
    QPointer<AuthProvider> auth_;
    SignedInWatch signedInWatch_;
    bool started_ = false;

    int currentTab_ = FormTab;
    QString category_;
    QString title_;
    QString description_;
    QString titleError_;
    QString descriptionError_;
    bool isHistoryLoading_ = true;
    bool isSubmitting_ = false;
    QList<boost::json::object> reports_;
    QVariantList reportCards_;
};
