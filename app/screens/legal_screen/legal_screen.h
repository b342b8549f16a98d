#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QQmlEngine>
#include <QQmlParserStatus>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <boost/json.hpp>

#include <chrono>

class SecureStore;
namespace service {
class ServiceClient;
}

// The state of the legal texts screen ("/legal-terms"): the service's legal articles, shown from
// the secure store first ("legal_articles"), then replaced by a good answer of GET "/legal" (which
// is stored), else the four built-in articles. No failure reaches the user; each goes to the
// debug log. Each article is drawn from the blocks of its HTML content (legal_html).
class LegalScreenState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY loadingChanged)
    Q_PROPERTY(int articleCount READ articleCount NOTIFY articlesChanged)
    // Each article as a map: "title", "subtitle" (empty when the article has no slug) and
    // "blocks", each block a map of "kind" ("notice", "heading", "item", "paragraph", "plain"),
    // "text", "fontSize", "marker", "markerWidth" and "richText" (in the colours of `dark`, so
    // a change of `dark` notifies them too).
    Q_PROPERTY(QVariantList articles READ articleViews NOTIFY articlesChanged)
    // The brightness of the current theme, which sets the colours of the rendered texts.
    Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY darkChanged)
    // The colours of `dark` for the plain texts: "body", "heading", "notice".
    Q_PROPERTY(QVariantMap colours READ colours NOTIFY darkChanged)
    Q_PROPERTY(QString officialPortalUrl READ officialPortalUrl CONSTANT)
    Q_PROPERTY(QString setnegPortalUrl READ setnegPortalUrl CONSTANT)
    Q_PROPERTY(QString bpkPortalUrl READ bpkPortalUrl CONSTANT)
public:
    struct Dependencies {
        SecureStore* store = nullptr;
        service::ServiceClient* client = nullptr;
        // The deadline of the request to "/legal".
        std::chrono::milliseconds timeout{15000};
    };

    // The screen's QML: the state takes the application's secure store and service client handed
    // to its engine when QML begins to build it (classBegin).
    explicit LegalScreenState(QObject* parent = nullptr);
    // On the given ones (tests); start() begins the load.
    explicit LegalScreenState(Dependencies dependencies, QObject* parent = nullptr);
    ~LegalScreenState() override;

    // Starts loadData once (QML starts it when the screen's component is complete).
    void start();
    // The cache, then the service, then the built-in articles.
    QCoro::Task<void> loadData();

    bool isLoading() const { return isLoading_; }
    const boost::json::array& articles() const { return articles_; }
    int articleCount() const { return int(articles_.size()); }
    QVariantList articleViews() const;
    bool dark() const { return dark_; }
    void setDark(bool dark);
    QVariantMap colours() const;

    QString officialPortalUrl() const;
    QString setnegPortalUrl() const;
    QString bpkPortalUrl() const;

    // A portal link: opened in another application when it can be; a failure writes
    // "Could not launch <url>: <error>".
    Q_INVOKABLE void openSourceLink(const QString& url);
    // A link inside an article: the same, a failure writes "Error launching URL: <error>".
    Q_INVOKABLE void openContentLink(const QString& url);

    // The card title and subtitle of an article object ("Artikel Legal" without a title; no
    // subtitle without a slug).
    static QString titleOf(const boost::json::value& article);
    static QString subtitleOf(const boost::json::value& article);
    static QString contentOf(const boost::json::value& article);

signals:
    void loadingChanged();
    void articlesChanged();
    void darkChanged();

protected:
    // QML's: the application's services handed to its engine.
    void classBegin() override;
    void componentComplete() override { start(); }

private:
    void show(boost::json::array articles);

    Dependencies deps_;
    bool started_ = false;
    bool isLoading_ = true;
    bool dark_ = false;
    boost::json::array articles_;
};
