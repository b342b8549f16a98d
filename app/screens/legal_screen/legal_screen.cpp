/*
 * Loads the legal articles for the screen in up to three stages and turns each article's HTML
 * content into maps that QML can draw. loadData first shows a non-empty JSON array cached in the
 * secure store, then asks the service for "/legal"; a successful non-empty list replaces what is
 * shown and is written back to the store, and only when nothing has been shown by the end are the
 * built-in articles used. After each co_await a QPointer check stops the coroutine if the screen
 * was destroyed meanwhile. show() is the one place that replaces articles_ and clears isLoading_,
 * and articleViews rebuilds every block in the colours of dark_ on each read.
 */
#include "screens/legal_screen/legal_screen.h"

#include "platform/secure_store.h"
#include "platform/url_opener.h"
#include "screens/legal_screen/builtin_legal_articles.h"
#include "screens/legal_screen/legal_html.h"
#include "screens/screen_services.h"
#include "service/service_client.h"
#include "utils/async.h"
#include "utils/build_config.h"
#include "utils/debug_log.h"
#include "utils/json_text.h"

#include <QPointer>
#include <QUrl>
#include <QVariantMap>

#include <stdexcept>
#include <utility>

namespace {

// The secure store key under which the articles of the last good service answer are kept as
// serialized JSON text.
const QString kStoreKey = QStringLiteral("legal_articles");

// A failure of one loading step, with the text the debug line carries.
class LoadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// what() gives bytes; they are read as UTF-8 so the debug log receives readable text.
QString errorText(const std::exception& e) {
    return QString::fromUtf8(e.what());
}

// A parse failure becomes a LoadError, so the caller's catch logs it as a failure of that one
// step; for example, a corrupt cached value is logged and the service step still runs.
boost::json::value parseJson(const QString& text) {
    json_text::ParseError ec;
    boost::json::value v = json_text::parse(text, ec);
    if (ec)
        throw LoadError("not JSON: " + ec.message());
    return v;
}

// The strings that articleViews puts under "kind". The return after the switch covers a value
// outside the enumerators and falls back to "plain".
const char* kindName(legal_html::BlockKind kind) {
    switch (kind) {
    case legal_html::BlockKind::Notice:
        return "notice";
    case legal_html::BlockKind::Heading:
        return "heading";
    case legal_html::BlockKind::ListItem:
        return "item";
    case legal_html::BlockKind::Paragraph:
        return "paragraph";
    case legal_html::BlockKind::PlainText:
        return "plain";
    }
    return "plain";
}

// Gives the text only when the article is an object and the value is a JSON string; any other
// shape, such as a numeric title, gives an empty QString.
QString stringField(const boost::json::value& article, const char* key) {
    if (const boost::json::object* o = article.if_object())
        if (const boost::json::value* v = o->if_contains(key))
            if (const boost::json::string* s = v->if_string())
                return json_text::toQString(*s);
    return QString();
}

// Separates a string that is present but empty from an absent or non-string value, so a title of
// "" stays "" and does not fall back to the default title.
bool hasStringField(const boost::json::value& article, const char* key) {
    if (const boost::json::object* o = article.if_object())
        if (const boost::json::value* v = o->if_contains(key))
            return v->is_string();
    return false;
}

} // namespace

LegalScreenState::LegalScreenState(QObject* parent)
    : QObject(parent) {}

LegalScreenState::LegalScreenState(Dependencies dependencies, QObject* parent)
    : QObject(parent)
    , deps_(dependencies) {}

LegalScreenState::~LegalScreenState() = default;

// classBegin runs before componentComplete, so the services are in deps_ before start() begins the
// load. Without ScreenServices, deps_ keeps what it had, and loadData returns at once when either
// pointer is null.
void LegalScreenState::classBegin() {
    if (const ScreenServices* s = ScreenServices::of(this)) {
        deps_.store = s->store;
        deps_.client = s->client;
    }
}

// started_ prevents a second call, from QML or elsewhere, from starting a second concurrent load;
// the coroutine runs detached and is not awaited.
void LegalScreenState::start() {
    if (started_)
        return;
    started_ = true;
    async::startDetached(loadData(), QStringLiteral("Error loading legal articles: "));
}

// std::exchange reads and clears isLoading_ in one step, so articlesChanged fires on every call
// but loadingChanged only on the first. For example, a cached list followed by the service's list
// gives two articlesChanged signals and one loadingChanged.
void LegalScreenState::show(boost::json::array articles) {
    articles_ = std::move(articles);
    const bool wasLoading = std::exchange(isLoading_, false);
    emit articlesChanged();
    if (wasLoading)
        emit loadingChanged();
}

QCoro::Task<void> LegalScreenState::loadData() {
    // The QPointer becomes null if the screen is destroyed while the coroutine is suspended; each
    // check after an await returns before any member is touched.
    const QPointer<LegalScreenState> self(this);
    SecureStore* store = deps_.store;
    if (!store || !deps_.client)
        co_return;

    try {
        const std::optional<QString> cached = co_await store->read(kStoreKey);
        if (!self)
            co_return;
        // An absent key is not an error. An empty stored array is not shown, so loading continues
        // until the service or the built-in articles fill the list.
        if (cached) {
            boost::json::value v = parseJson(*cached);
            if (!v.is_array())
                throw LoadError("the stored value is not a JSON array");
            if (!v.as_array().empty())
                show(std::move(v.as_array()));
        }
    } catch (const std::exception& e) {
        // A cache failure is only logged; the service request below runs in every case.
        debug_log::failure(lcScreens(),
                           QStringLiteral("Error loading cached legal articles: ") + errorText(e));
    }
    if (!self)
        co_return;

    try {
        service::CallOptions options;
        options.timeout = deps_.timeout;
        const QString path = QStringLiteral("/legal");
        const service::Response r = co_await deps_.client->get(path, options);
        if (!self)
            co_return;
        // Without an HTTP answer (for example, once deps_.timeout passes), the client's error text
        // becomes the logged reason.
        if (!r.answered())
            throw LoadError(r.error.toStdString());
        // A status other than 200, a "success" of false or an empty list is not logged; control
        // falls through to the built-in fallback check.
        if (r.status == 200) {
            const boost::json::value body = parseJson(r.text());
            const boost::json::object* envelope = body.if_object();
            if (!envelope)
                throw LoadError("the answer is not a JSON object");
            const boost::json::value* success = envelope->if_contains("success");
            if (!success || !success->is_bool())
                throw LoadError("\"success\" is not a boolean");
            if (success->as_bool()) {
                const boost::json::value* list = envelope->if_contains("articles");
                if (!list || !list->is_array())
                    throw LoadError("\"articles\" is not an array");
                if (!list->as_array().empty()) {
                    // The list is shown before the store write, so the screen updates first. If
                    // the write throws, the catch only logs it; articles_ is already filled, so
                    // the built-in articles are not used.
                    show(list->as_array());
                    const QString text = json_text::serialize(articles_);
                    co_await store->write(kStoreKey, text);
                    co_return;
                }
            }
        }
    } catch (const std::exception& e) {
        debug_log::failure(
            lcScreens(),
            QStringLiteral("Error fetching legal articles from server (using cache/fallback): ") +
                errorText(e));
    }
    if (!self)
        co_return;
    // The built-in articles are used only when neither the cache nor the service gave any. A
    // cached list stays shown when the service fails, and this call also clears isLoading_ when
    // both stages gave nothing.
    if (articles_.empty())
        show(builtin_legal_articles::articles());
}

// Example: an article without a string "title" gets the card title "Artikel Legal".
QString LegalScreenState::titleOf(const boost::json::value& article) {
    return hasStringField(article, "title") ? stringField(article, "title")
                                            : QStringLiteral("Artikel Legal");
}

// Example: slug "privacy" gives "/legal/privacy"; an article without a string slug gets an empty
// subtitle.
QString LegalScreenState::subtitleOf(const boost::json::value& article) {
    return hasStringField(article, "slug")
               ? QStringLiteral("/legal/") + stringField(article, "slug")
               : QString();
}

QString LegalScreenState::contentOf(const boost::json::value& article) {
    return stringField(article, "content");
}

// The article HTML is parsed again on every read of the property. Only the run-based blocks
// receive these colours; headings, notices and plain text take theirs from colours().
QVariantList LegalScreenState::articleViews() const {
    const legal_html::Palette palette = legal_html::paletteFor(dark_);
    const legal_html::Colours colours{palette.body, palette.link, palette.codeBackground};
    QVariantList out;
    for (const boost::json::value& article : articles_) {
        QVariantList blocks;
        for (const legal_html::Block& b : legal_html::buildHtmlContent(contentOf(article))) {
            QVariantMap block;
            block.insert(QStringLiteral("kind"), QString::fromLatin1(kindName(b.kind)));
            block.insert(QStringLiteral("text"), b.text);
            block.insert(QStringLiteral("fontSize"), b.fontSize);
            block.insert(QStringLiteral("marker"), b.marker);
            block.insert(QStringLiteral("markerWidth"), b.markerWidth);
            // Kinds without runs (notice, heading, plain) get the rich text of an empty run list.
            block.insert(QStringLiteral("richText"), legal_html::richText(b.runs, colours));
            blocks << block;
        }
        QVariantMap view;
        view.insert(QStringLiteral("title"), titleOf(article));
        view.insert(QStringLiteral("subtitle"), subtitleOf(article));
        view.insert(QStringLiteral("blocks"), blocks);
        out << view;
    }
    return out;
}

// Setting the same value emits nothing. A change also emits articlesChanged, because the richText
// strings contain the colours.
void LegalScreenState::setDark(bool dark) {
    if (dark_ == dark)
        return;
    dark_ = dark;
    emit darkChanged();
    emit articlesChanged();
}

// Only the colours of plain-text blocks are given here; link and code background colours are
// already inside each block's richText.
QVariantMap LegalScreenState::colours() const {
    const legal_html::Palette palette = legal_html::paletteFor(dark_);
    return {{QStringLiteral("body"), palette.body},
            {QStringLiteral("heading"), palette.heading},
            {QStringLiteral("notice"), palette.notice}};
}

QString LegalScreenState::officialPortalUrl() const {
    return build_config::officialPortalUrl();
}

QString LegalScreenState::setnegPortalUrl() const {
    return build_config::setnegPortalUrl();
}

QString LegalScreenState::bpkPortalUrl() const {
    return build_config::bpkPortalUrl();
}

void LegalScreenState::openSourceLink(const QString& url) {
    url_opener::launchOrLog(url);
}

// The URL is parsed in strict mode, and a URL that canLaunch rejects is dropped without a log
// line; only an exception from these calls is logged.
void LegalScreenState::openContentLink(const QString& url) {
    try {
        const QUrl address(url, QUrl::StrictMode);
        if (url_opener::canLaunch(address))
            url_opener::launch(address);
    } catch (const std::exception& e) {
        debug_log::failure(lcScreens(), QStringLiteral("Error launching URL: ") + errorText(e));
    }
}
