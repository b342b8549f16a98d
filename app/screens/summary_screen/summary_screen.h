#pragma once

#include "models/law.h"
#include "screens/summary_screen/summary_content.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QUrl>
#include <QVariantList>

#include <boost/json/object.hpp>

#include <chrono>
#include <functional>
#include <optional>

class DatabaseProvider;
class Messenger;
class PageNavigation;
class ScreenServices;
namespace service {
class ServiceClient;
}

// The summary screen's state: the summary request and what the page shows of its answer, the
// share channels and the way to the full text. Everything after a wait acts only while the
// screen is open (the page owns this object); a regulation being saved is saved regardless.
class SummaryScreenState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by SummaryScreen::open")
    Q_PROPERTY(QString regulationId READ regulationId CONSTANT)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY loadingChanged)
    // The failure text shown with "Coba Lagi"; empty when none.
    Q_PROPERTY(QString errorMessage READ errorMessageText NOTIFY errorMessageChanged)
    // What the page shows of the summary, all read from the one answer.
    Q_PROPERTY(bool hasSummary READ hasSummary NOTIFY summaryChanged)
    Q_PROPERTY(QString typeChip READ typeChip NOTIFY summaryChanged)
    Q_PROPERTY(QString title READ title NOTIFY summaryChanged)
    Q_PROPERTY(QString subTitle READ subTitle NOTIFY summaryChanged)
    Q_PROPERTY(QString numberAndYear READ numberAndYear NOTIFY summaryChanged)
    Q_PROPERTY(QString dateOfForce READ dateOfForce NOTIFY summaryChanged)
    Q_PROPERTY(QString summaryText READ summaryText NOTIFY summaryChanged)
    // Lines of the outline card: maps with text, indent, spaceAbove, size, weight, teal.
    Q_PROPERTY(QVariantList outlineLines READ outlineLines NOTIFY summaryChanged)
    Q_PROPERTY(QString outlineCountLine READ outlineCountLine NOTIFY summaryChanged)
    // The full text is being fetched (the progress dialog).
    Q_PROPERTY(bool progressShowing READ progressShowing NOTIFY progressChanged)
public:
    struct Dependencies {
        service::ServiceClient* client = nullptr;
        std::function<DatabaseProvider*()> database;
        // The session token for the full-text request; empty: no header.
        std::function<QString()> token;
        // Replaces the summary screen with the viewer on a regulation.
        std::function<void(Law law)> replaceWithViewer;
        // The failures of the full text and the copied link.
        Messenger* messenger = nullptr;
        // The deadline of the summary request.
        std::chrono::milliseconds summaryTimeout{15000};

        // The application's: its service client, regulation store, session, messages and
        // navigation.
        static Dependencies of(const ScreenServices& services);
    };

    SummaryScreenState(QString regulationId, Dependencies dependencies, QObject* parent = nullptr);

    QString regulationId() const { return regulationId_; }
    bool isLoading() const { return isLoading_; }
    const std::optional<QString>& errorMessage() const { return errorMessage_; }
    QString errorMessageText() const { return errorMessage_.value_or(QString()); }
    const std::optional<boost::json::object>& summaryData() const { return summaryData_; }
    bool hasSummary() const { return summaryData_.has_value(); }
    bool progressShowing() const { return progressShowing_; }

    QString typeChip() const { return summaryField(summary_content::typeChip); }
    QString title() const { return summaryField(summary_content::title); }
    QString subTitle() const { return summaryField(summary_content::subTitle); }
    QString numberAndYear() const { return summaryField(summary_content::numberAndYear); }
    QString dateOfForce() const { return summaryField(summary_content::dateOfForce); }
    QString summaryText() const { return summaryField(summary_content::summaryText); }
    QVariantList outlineLines() const;
    QString outlineCountLine() const { return summaryField(summary_content::outlineCountLine); }

    // Requests the summary: loading, then the summary or the failure text. Never throws.
    QCoro::Task<void> loadSummary();
    // The same without waiting (the page's first show and "Coba Lagi").
    Q_INVOKABLE void startLoadSummary();

    // The web-preview link with the campaign of one channel ("whatsapp", "twitter", "copy_link",
    // "app_share"); empty without a summary.
    Q_INVOKABLE QString getShareUrl(const QString& source) const;
    // One entry of the share sheet (the sheet closes first, in the page).
    Q_INVOKABLE void share(const QString& source);

    // "Buka Naskah Lengkap": the stored regulation at once, else fetched, stored and opened.
    QCoro::Task<void> openFullText();
    Q_INVOKABLE void startOpenFullText();

    // The page adopts the state: it ends with the page.
    Q_INVOKABLE void adoptBy(QObject* page);

signals:
    void loadingChanged();
    void errorMessageChanged();
    void summaryChanged();
    void progressChanged();

private:
    // A text that the page shows of the summary; empty without one.
    QString summaryField(QString (*read)(const boost::json::object&)) const;
    void setProgress(bool showing);
    const Law* storedLaw() const;

    QString regulationId_;
    Dependencies deps_;
    bool isLoading_ = true;
    std::optional<QString> errorMessage_;
    std::optional<boost::json::object> summaryData_;
    bool progressShowing_ = false;
};

// The summary screen of one regulation that need not be stored, opened by a preview link.
class SummaryScreen {
public:
    // Makes the screen's state on dependencies and pushes the page above the current one on
    // navigation. nullptr when navigation has no page stack yet.
    static SummaryScreenState* open(PageNavigation& navigation, QString regulationId,
                                    SummaryScreenState::Dependencies dependencies);
    // "screens/summary_screen/SummaryScreen.qml"; its one property is "screenState".
    static QUrl pageUrl();
};
