/*
 * Emulates, in memory, a JSON web service for legal regulations, for code that needs a server to
 * talk to: accounts with single-device sessions, activity logs, regulation requests, synchronised
 * folder, annotation and bookmark lists, a paged catalogue, article outlines and user reports. A
 * Request carries method, path, query, headers and body. ServiceState::handle splits the path
 * under "/api", parses POST and PUT bodies and hands each route to one member, which returns an
 * Answer of HTTP status plus a JSON object with a "success" flag. Every handler reads and changes
 * the same containers (accounts, the session map keyed by token, regulations, requests, reports,
 * download counts), so the order of calls matters. Regulations reach the catalogue through
 * loadFixtures or addRegulation.
 */
#include "service_state.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QUrl>

#include <algorithm>

namespace fake_service {

namespace {

// Converts through UTF-8 so any QString, including non-Latin text, lands in boost::json unchanged;
// qs below is its inverse.
boost::json::string js(const QString& s) {
    const QByteArray u = s.toUtf8();
    return boost::json::string(boost::json::string_view(u.constData(), std::size_t(u.size())));
}

QString qs(boost::json::string_view s) {
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

// The text under key; nullopt when absent, null or not a text.
std::optional<QString> textAt(const boost::json::object& o, std::string_view key) {
    // if_contains gives null for a missing key, so an absent key and a value of another kind both
    // end in nullopt.
    const boost::json::value* v = o.if_contains(key);
    if (!v || !v->is_string())
        return std::nullopt;
    return qs(v->get_string());
}

// Gives any JSON value a text form for matching and sorting: a string as its own text, null as
// empty, anything else as serialized JSON, so a number 2023 becomes "2023" and true becomes
// "true".
QString textForm(const boost::json::value& v) {
    if (v.is_string())
        return qs(v.get_string());
    if (v.is_null())
        return QString();
    return QString::fromStdString(boost::json::serialize(v));
}

// Puts "success": true first and then moves every key of body in after it, so the caller's fields
// follow the flag; status defaults to 200 and creators pass 201.
Answer ok(boost::json::object body, int status = 200) {
    boost::json::object out;
    out["success"] = true;
    for (auto& e : body)
        out[e.key()] = std::move(e.value());
    return {status, std::move(out)};
}

// Every plain refusal has the same shape: "success": false plus a human-readable message, with the
// HTTP status carried beside it.
Answer fail(int status, const QString& message) {
    boost::json::object out;
    out["success"] = false;
    out["message"] = js(message);
    return {status, std::move(out)};
}

// A parse error yields a JSON null, so callers test the kind of the result; a document that is
// literally null cannot be told apart from broken text.
boost::json::value parseJson(const QByteArray& text) {
    boost::system::error_code ec;
    boost::json::value v = boost::json::parse(
        boost::json::string_view(text.constData(), std::size_t(text.size())), ec);
    if (ec)
        return nullptr;
    return v;
}

// Empty pieces are dropped, so "/api//auth/login/" splits the same as "/api/auth/login".
QList<QByteArray> splitPath(const QByteArray& path) {
    QList<QByteArray> parts;
    for (const QByteArray& p : path.split('/'))
        if (!p.isEmpty())
            parts.append(p);
    return parts;
}

// Decoding happens after splitting, so "%2F" inside a segment stays in that segment:
// "regulations/a%2Fb" asks for id "a/b". QByteArray::fromPercentEncoding decodes only %XX escapes;
// a "+" stays a plus sign.
QString decodeSegment(const QByteArray& segment) {
    return QString::fromUtf8(QByteArray::fromPercentEncoding(segment));
}

// Only these four node types count as containers: they appear in the outline and push their
// children one level deeper.
bool isContainer(const QString& type) {
    return type == QLatin1String("BUKU") || type == QLatin1String("BAB") ||
           type == QLatin1String("BAGIAN") || type == QLatin1String("PARAGRAF");
}

// The article tree of a regulation: "nodes_tree", else built from "nodes_flat" by parent ids and
// "order".
boost::json::array treeOf(const boost::json::object& reg) {
    // A non-empty "nodes_tree" is returned as is; an empty one falls through to the flat list.
    if (const boost::json::value* t = reg.if_contains("nodes_tree");
        t && t->is_array() && !t->get_array().empty())
        return t->get_array();
    const boost::json::value* f = reg.if_contains("nodes_flat");
    if (!f || !f->is_array())
        return {};
    // Only object entries of "nodes_flat" take part; other values are skipped.
    std::vector<boost::json::object> nodes;
    for (const auto& v : f->get_array())
        if (v.is_object())
            nodes.push_back(v.get_object());
    // A missing or non-integer "order" counts as 0, so such nodes sort before positive orders.
    auto orderOf = [](const boost::json::object& o) {
        const boost::json::value* v = o.if_contains("order");
        return v && v->is_int64() ? v->get_int64() : 0;
    };
    // Builds one level by scanning every node for a matching "parent_id", which makes building the
    // tree quadratic in the node count. Roots are nodes whose parent_id is absent, not text or
    // empty, since an empty id compares equal to QString(). A node whose parent_id names no node
    // is never reached and drops out of the tree.
    std::function<boost::json::array(const QString&)> childrenOf = [&](const QString& parent) {
        std::vector<boost::json::object> kids;
        for (const auto& n : nodes) {
            const QString p = textAt(n, "parent_id").value_or(QString());
            if (p == parent)
                kids.push_back(n);
        }
        // A stable sort keeps file order among siblings with equal "order", so two nodes both at
        // order 3 stay as listed.
        std::stable_sort(kids.begin(), kids.end(),
                         [&](const auto& a, const auto& b) { return orderOf(a) < orderOf(b); });
        boost::json::array out;
        for (auto& k : kids) {
            const QString id = textAt(k, "id").value_or(QString());
            // Nodes without an id get no "children" key at all, not an empty array.
            if (!id.isEmpty())
                k["children"] = childrenOf(id);
            out.push_back(k);
        }
        return out;
    };
    return childrenOf(QString());
}

// Walks the tree depth first, appending an outline entry for each container and each PASAL, and
// counts BAB and PASAL nodes through the two references, which the caller must zero first.
void collectOutline(const boost::json::array& nodes, int depth, boost::json::array& outline,
                    int& pasal, int& bab) {
    for (const auto& v : nodes) {
        if (!v.is_object())
            continue;
        const boost::json::object& n = v.get_object();
        const QString type = textAt(n, "type").value_or(QString());
        const QString number = textAt(n, "number").value_or(QString());
        const bool article = type == QLatin1String("PASAL");
        if (type == QLatin1String("BAB"))
            ++bab;
        if (article)
            ++pasal;
        if (isContainer(type) || article) {
            boost::json::object e;
            e["type"] = js(type);
            e["number"] = js(number);
            e["title"] = js(textAt(n, "title").value_or(QString()));
            // Turns the type into a label word: PASAL becomes "Pasal", BAGIAN becomes "Bagian",
            // PARAGRAF becomes "Paragraf"; BAB keeps its capitals, so a BAB numbered "II" is
            // labelled "BAB II" and a PASAL numbered "5" is "Pasal 5".
            const QString word =
                article ? QStringLiteral("Pasal") : type.left(1) + type.mid(1).toLower();
            e["label"] = js(type == QLatin1String("BAB") ? QStringLiteral("BAB ") + number
                                                         : word + QLatin1Char(' ') + number);
            e["depth"] = depth;
            outline.push_back(std::move(e));
        }
        // The children of a PASAL are never walked, so nothing inside an article is listed or
        // counted. Nodes of any other type are not listed but are walked at the same depth, so a
        // PASAL inside them still counts.
        if (const boost::json::value* c = n.if_contains("children"); c && c->is_array() && !article)
            collectOutline(c->get_array(), isContainer(type) ? depth + 1 : depth, outline, pasal,
                           bab);
    }
}

// The id of a regulation file without one: its name without ".json", "_" turned to "-"
// ("pp_upah_minimum_flat.json": "pp-upah-minimum-flat"). Empty when that leaves nothing or only
// dots, which no path segment can carry.
QString idFromFileName(const QString& fileName) {
    // The ".json" suffix is removed whatever its case, so "Perpres_12.JSON" gives "Perpres-12".
    QString id = fileName;
    if (id.endsWith(QLatin1String(".json"), Qt::CaseInsensitive))
        id.chop(5);
    id.replace(u'_', u'-');
    if (std::all_of(id.cbegin(), id.cend(), [](QChar c) { return c == u'.'; }))
        return QString();
    return id;
}

// Message sent with code SESSION_TERMINATED when a token was replaced by a newer sign-in on the
// same account.
const char* const kSessionEnded =
    "Akun Anda telah login di perangkat lain. Sesi pada perangkat ini telah berakhir.";

} // namespace

// ---- Request ----

QByteArray Request::header(QByteArrayView name) const {
    // Names compare case-insensitively and the first match wins; a missing header and an empty
    // value both give an empty array, which hasHeader tells apart.
    for (const auto& [key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return QByteArray();
}

bool Request::hasHeader(QByteArrayView name) const {
    for (const auto& h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Parses the body on every call; the result is a JSON null when the body is not valid JSON.
boost::json::value Request::json() const {
    return parseJson(body);
}

// Pairs are split on '&' and then on the first '='. Key and value are percent-decoded before
// comparing, and the first pair whose key matches wins. A pair without '=' gives an empty value,
// so "?search" yields an empty text and not nullopt.
std::optional<QString> Request::queryValue(const QString& key) const {
    for (const QByteArray& pair : query.split('&')) {
        if (pair.isEmpty())
            continue;
        const qsizetype eq = pair.indexOf('=');
        const QByteArray k = eq < 0 ? pair : pair.left(eq);
        const QByteArray v = eq < 0 ? QByteArray() : pair.mid(eq + 1);
        if (decodeSegment(k) == key)
            return decodeSegment(v);
    }
    return std::nullopt;
}

// Keys come back in query order, duplicates kept, so "a=1&a=2" gives two "a" entries.
QStringList Request::queryKeys() const {
    QStringList keys;
    for (const QByteArray& pair : query.split('&')) {
        if (pair.isEmpty())
            continue;
        const qsizetype eq = pair.indexOf('=');
        keys << decodeSegment(eq < 0 ? pair : pair.left(eq));
    }
    return keys;
}

// ---- state ----

ServiceState::ServiceState() {
    // Seeds the two legal articles that legal() returns; regulations and accounts start empty
    // until loaded or created.
    auto article = [](const char* title, const char* slug, const char* content) {
        boost::json::object a;
        a["title"] = title;
        a["slug"] = slug;
        a["content"] = content;
        return a;
    };
    legalArticles_.push_back(article(
        "Syarat dan Ketentuan Penggunaan Layanan", "syarat-ketentuan",
        "<h3>1. Ketentuan Umum</h3><p>Dengan menggunakan layanan ini Anda menyetujui syarat "
        "penggunaannya.</p><ul><li><b>Layanan:</b> disediakan sebagaimana adanya.</li></ul>"));
    legalArticles_.push_back(article(
        "Kebijakan Privasi (Privacy Policy)", "kebijakan-privasi",
        "<h3>1. Data yang Kami Kumpulkan</h3><p>Data akun dan data penggunaan teknis.</p>"));
}

// Timestamps are UTC in ISO 8601 with milliseconds, so they sort as text in time order.
QString ServiceState::nowText() {
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
}

// One counter serves every prefix, so ids are unique across kinds but not consecutive within a
// kind: "user-1", "login-2", "log-3".
QString ServiceState::newId(const char* prefix) {
    return QStringLiteral("%1-%2").arg(QLatin1String(prefix)).arg(nextId_++);
}

// Folders are read in the order given, and each folder's "*.json" files in name order; a later
// file whose id matches an earlier one replaces it in addRegulation. A folder that does not exist
// yields no files and adds no problem. A problem line is only recorded when problems is non-null,
// and the bad file is skipped either way.
void ServiceState::loadFixtures(const QStringList& folders, QStringList* problems) {
    for (const QString& folder : folders) {
        const QDir dir(folder);
        const QStringList files =
            dir.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
        for (const QString& name : files) {
            QFile f(dir.filePath(name));
            if (!f.open(QIODevice::ReadOnly)) {
                if (problems)
                    *problems << name + QStringLiteral(": cannot be read");
                continue;
            }
            boost::json::value v = parseJson(f.readAll());
            // A wrapper of the form {"data": {...}} is unwrapped only when the top level has no
            // "id" of its own, so a regulation that itself has a "data" field stays whole.
            if (v.is_object()) {
                boost::json::object& o = v.get_object();
                if (const boost::json::value* d = o.if_contains("data");
                    d && d->is_object() && !o.contains("id"))
                    v = *d;
            }
            if (!v.is_object()) {
                if (problems)
                    *problems << name + QStringLiteral(": not a regulation (no JSON object)");
                continue;
            }
            boost::json::object& regulation = v.get_object();
            // An "id" that is absent, not text or empty is replaced by one derived from the file
            // name, and the file is skipped only when the name gives nothing.
            if (textAt(regulation, "id").value_or(QString()).isEmpty()) {
                const QString id = idFromFileName(name);
                if (id.isEmpty()) {
                    if (problems)
                        *problems << name + QStringLiteral(": no \"id\", and its name gives none");
                    continue;
                }
                regulation["id"] = js(id);
            }
            addRegulation(std::move(regulation));
        }
    }
}

// Replaces the first stored regulation with the same text id in place, so its catalogue position
// is kept; otherwise appends. A regulation whose id is not text is always appended.
void ServiceState::addRegulation(boost::json::object regulation) {
    const QString id = textAt(regulation, "id").value_or(QString());
    for (auto& r : regulations_) {
        if (textAt(r, "id") == id) {
            r = std::move(regulation);
            return;
        }
    }
    regulations_.push_back(std::move(regulation));
}

boost::json::object* ServiceState::findRegulation(const QString& id) {
    for (auto& r : regulations_)
        if (textAt(r, "id") == id)
            return &r;
    return nullptr;
}

// Performs no checks: validation and duplicate detection belong to registerAccount. An empty
// fullname falls back to the username, and the account starts with no session.
ServiceState::Account& ServiceState::createAccount(const QString& username, const QString& email,
                                                   const QString& password,
                                                   const QString& fullname) {
    Account a;
    a.id = newId("user");
    a.username = username;
    a.email = email;
    a.password = password;
    a.fullname = fullname.isEmpty() ? username : fullname;
    a.createdAt = nowText();
    accounts_.push_back(std::move(a));
    return accounts_.back();
}

// The identifier matches a username exactly or an email ignoring case; the first account in
// creation order that matches either way is returned.
ServiceState::Account* ServiceState::findAccount(const QString& identifier) {
    for (auto& a : accounts_)
        if (a.username == identifier || a.email.compare(identifier, Qt::CaseInsensitive) == 0)
            return &a;
    return nullptr;
}

QString ServiceState::newToken(Account& account) {
    // A new session ends the one before it on another device.
    if (!account.activeToken.isEmpty()) {
        // Only an active session is turned into terminated; a logged-out one keeps that state.
        // authenticate then refuses the old token with the SESSION_TERMINATED code.
        auto it = sessions_.find(account.activeToken);
        if (it != sessions_.end() && it->second.state == SessionState::active)
            it->second.state = SessionState::terminated;
    }
    // 24 random bytes encode to exactly 32 base64url characters, so no padding is produced and the
    // token is safe in headers and URLs.
    QByteArray raw(24, Qt::Uninitialized);
    for (char& c : raw)
        c = char(QRandomGenerator::global()->bounded(256));
    const QString token = QString::fromLatin1(
        raw.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    sessions_[token] = Session{account.id, SessionState::active};
    account.activeToken = token;
    return token;
}

// Returns an empty text when the account is unknown or the password differs. It does not check for
// an active session; login() does that first. On success the new login record goes to the front,
// so the login history is newest first, and a LOGIN activity is added.
QString ServiceState::signIn(const QString& identifier, const QString& password,
                             const QString& deviceInfo) {
    Account* a = findAccount(identifier);
    if (!a || a->password != password)
        return QString();
    const QString token = newToken(*a);
    boost::json::object login;
    login["id"] = js(newId("login"));
    login["deviceInfo"] = js(deviceInfo);
    login["timestamp"] = js(nowText());
    a->logins.insert(a->logins.begin(), std::move(login));
    addActivity(*a, QStringLiteral("LOGIN"), deviceInfo);
    return token;
}

// Adds a request with a chosen status without any session. An unknown username stores a null
// userId, which no account's my-requests listing will show. The request id is returned so
// setRequestStatus can change it later.
QString ServiceState::addRequest(const QString& username, const QString& title,
                                 const QString& status, const QString& notifiedStatus) {
    Account* a = findAccount(username);
    boost::json::object r;
    const QString id = newId("request");
    r["id"] = js(id);
    r["userId"] = a ? boost::json::value(js(a->id)) : boost::json::value(nullptr);
    r["title"] = js(title);
    r["details"] = "";
    r["status"] = js(status);
    r["notifiedStatus"] = js(notifiedStatus);
    r["createdAt"] = js(nowText());
    requests_.push_back(std::move(r));
    return id;
}

// Changes only the first request whose id matches and returns false when none does; notifiedStatus
// is left alone, so the two statuses can differ.
bool ServiceState::setRequestStatus(const QString& requestId, const QString& status) {
    for (auto& v : requests_) {
        boost::json::object& r = v.get_object();
        if (textAt(r, "id") == requestId) {
            r["status"] = js(status);
            return true;
        }
    }
    return false;
}

// New entries go to the front, so activity lists are newest first. "details" is always an empty
// object here.
void ServiceState::addActivity(Account& account, const QString& action, const QString& deviceInfo) {
    boost::json::object e;
    e["id"] = js(newId("log"));
    e["action"] = js(action);
    e["deviceInfo"] = js(deviceInfo);
    e["details"] = boost::json::object();
    e["timestamp"] = js(nowText());
    account.activity.insert(account.activity.begin(), std::move(e));
}

// The account as clients see it: password, session token, logs and lists are left out.
boost::json::object ServiceState::userJson(const Account& a) const {
    boost::json::object u;
    u["id"] = js(a.id);
    u["username"] = js(a.username);
    u["email"] = js(a.email);
    u["fullname"] = js(a.fullname);
    u["company"] = js(a.company);
    u["phone"] = js(a.phone);
    u["profilePhoto"] = js(a.profilePhoto);
    u["createdAt"] = js(a.createdAt);
    return u;
}

// Checks the Authorization header in this order: missing, not "Bearer ", unknown or logged out,
// terminated, then account lookup. With required false a missing header returns neither account
// nor refusal, an anonymous caller; a malformed or stale header is refused even then.
ServiceState::Auth ServiceState::authenticate(const Request& request, bool required) {
    Auth auth;
    const QByteArray header = request.header("Authorization");
    if (header.isEmpty()) {
        if (required)
            auth.refusal = fail(401, QStringLiteral("Token tidak ditemukan"));
        return auth;
    }
    // The prefix is case-sensitive with exactly one space, and the token is whatever follows its 7
    // characters.
    if (!header.startsWith("Bearer ")) {
        auth.refusal = fail(401, QStringLiteral("Format token tidak valid"));
        return auth;
    }
    const QString token = QString::fromUtf8(header.mid(7));
    auto it = sessions_.find(token);
    // Unknown and logged-out tokens get the same message; only a token ended by a newer sign-in
    // gets the distinct code below.
    if (it == sessions_.end() || it->second.state == SessionState::loggedOut) {
        auth.refusal = fail(401, QStringLiteral("Token tidak valid atau sudah kedaluwarsa"));
        return auth;
    }
    if (it->second.state == SessionState::terminated) {
        boost::json::object out;
        out["success"] = false;
        out["code"] = "SESSION_TERMINATED";
        out["message"] = kSessionEnded;
        auth.refusal = Answer{401, std::move(out)};
        return auth;
    }
    // The loop does not stop early, so if two accounts shared an id the last would be used.
    for (auto& a : accounts_)
        if (a.id == it->second.accountId)
            auth.account = &a;
    if (!auth.account)
        auth.refusal = fail(401, QStringLiteral("Akun tidak ditemukan"));
    return auth;
}

// ---- routing ----

Answer ServiceState::handle(const Request& request) {
    // Anything outside "/api" is a 404 before the body is looked at.
    QList<QByteArray> parts = splitPath(request.path);
    if (parts.isEmpty() || parts.first() != "api")
        return fail(404, QStringLiteral("Route tidak ditemukan"));
    parts.removeFirst();
    QStringList seg;
    for (const QByteArray& p : parts)
        seg << decodeSegment(p);
    const QByteArray& m = request.method;

    // Bodies of POST and PUT are JSON objects.
    boost::json::object body;
    // An empty POST or PUT body counts as an empty object. A non-empty one that is not a JSON
    // object is refused with 400 before routing, even on a route that does not exist.
    if (m == "POST" || m == "PUT") {
        if (!request.body.isEmpty()) {
            boost::json::value v = request.json();
            if (!v.is_object())
                return fail(400, QStringLiteral("Body permintaan bukan objek JSON yang valid"));
            body = std::move(v.get_object());
        }
    }

    // Matches only when the segment count is equal too, so {"regulations"} does not match
    // "regulations/xyz".
    const auto is = [&](std::initializer_list<const char*> words) {
        if (seg.size() != qsizetype(words.size()))
            return false;
        qsizetype i = 0;
        for (const char* w : words)
            if (seg[i++] != QLatin1String(w))
                return false;
        return true;
    };
    const auto route = [&](const char* method) {
        return m == method;
    };

    // A known path with the wrong method falls through to the final 404; there is no separate
    // method error.
    if (is({"auth", "login"}) && route("POST"))
        return login(body);
    if (is({"auth", "register"}) && route("POST"))
        return registerAccount(body);
    if (is({"auth", "logout"}) && route("POST"))
        return logout(request);
    if (is({"auth", "profile"}) && route("GET"))
        return profile(request);
    if (is({"auth", "profile"}) && route("PUT"))
        return updateProfile(request, body);
    if (is({"auth", "session-check"}) && route("GET")) {
        Auth auth = authenticate(request, true);
        if (auth.refusal)
            return *auth.refusal;
        boost::json::object out;
        out["message"] = "Sesi aktif";
        return ok(std::move(out));
    }
    if (is({"auth", "change-password"}) && route("POST"))
        return changePassword(request, body);
    if (is({"auth", "forgot-password"}) && route("POST"))
        return forgotPassword(body);
    if (is({"logs", "sync"}) && route("POST"))
        return syncLogs(request, body);
    if (is({"logs", "my-logs"}) && route("GET"))
        return myLogs(request, false);
    if (is({"logs", "my-logins"}) && route("GET"))
        return myLogs(request, true);
    if (is({"regulations", "request"}) && route("POST"))
        return requestRegulation(request, body);
    if (is({"regulations", "requests", "my-requests"}) && route("GET"))
        return myRequests(request);
    if (is({"regulations", "requests", "mark-notified"}) && route("POST"))
        return markNotified(request, body);
    // The same two routes exist for each of the three list kinds; the kind name is both the path
    // segment and the JSON key used by getList and syncList.
    for (const char* kind : {"folders", "annotations", "bookmarks"}) {
        if (is({kind}) && route("GET"))
            return getList(request, QLatin1String(kind));
        if (is({kind, "sync"}) && route("POST"))
            return syncList(request, QLatin1String(kind), body);
    }
    if (is({"regulations"}) && route("GET"))
        return catalogue(request);
    // Checked before the generic two-segment GET below, so a regulation with id "categories" can
    // never be fetched by id.
    if (is({"regulations", "categories"}) && route("GET"))
        return categories();
    // Any other two-segment GET under regulations is a fetch by the decoded id, which also counts
    // a download.
    if (seg.size() == 2 && seg[0] == QLatin1String("regulations") && route("GET"))
        return regulation(request, seg[1]);
    if (seg.size() == 3 && seg[0] == QLatin1String("regulations") &&
        seg[2] == QLatin1String("summary") && route("GET"))
        return summary(seg[1]);
    if (is({"legal"}) && route("GET"))
        return legal();
    if (is({"reports"}) && route("POST"))
        return sendReport(request, body);
    if (is({"reports", "my-reports"}) && route("GET"))
        return myReports(request);
    return fail(404, QStringLiteral("Route tidak ditemukan"));
}

// ---- accounts ----

Answer ServiceState::login(const boost::json::object& body) {
    // Both fields must be non-empty text; a number or null is treated as missing.
    const auto identifier = textAt(body, "identifier");
    const auto password = textAt(body, "password");
    if (!identifier || !password || identifier->isEmpty() || password->isEmpty())
        return fail(400, QStringLiteral("Username/email dan password wajib diisi"));
    // "force" is optional but must be a real boolean when present; a string "true" is refused.
    const boost::json::value* forceValue = body.if_contains("force");
    if (forceValue && !forceValue->is_bool())
        return fail(400, QStringLiteral("Nilai force harus boolean"));
    const bool force = forceValue && forceValue->get_bool();
    Account* a = findAccount(*identifier);
    // The password is checked before the session test, so a wrong password never reveals that the
    // account is in use elsewhere.
    if (!a || a->password != *password)
        return fail(401, QStringLiteral("Username/email atau password salah"));
    // count() comes first so operator[] never inserts an empty session for a token that is missing
    // from the map.
    const bool active = !a->activeToken.isEmpty() && sessions_.count(a->activeToken) &&
                        sessions_[a->activeToken].state == SessionState::active;
    // Without force a live session elsewhere gives 409 with isAlreadyLoggedIn and changes nothing.
    // With force, signIn calls newToken, which terminates that other session.
    if (active && !force) {
        boost::json::object out;
        out["success"] = false;
        out["isAlreadyLoggedIn"] = true;
        out["message"] = "Akun ini sedang aktif di perangkat lain. Lanjutkan login untuk "
                         "mengakhiri sesi di perangkat tersebut.";
        return {409, std::move(out)};
    }
    const QString token =
        signIn(*identifier, *password, textAt(body, "deviceInfo").value_or(QString()));
    boost::json::object out;
    out["message"] = "Login berhasil";
    out["token"] = js(token);
    out["user"] = userJson(*a);
    return ok(std::move(out));
}

Answer ServiceState::registerAccount(const boost::json::object& body) {
    // Username and email are trimmed before checking and storing; the password is taken as sent.
    const QString username = textAt(body, "username").value_or(QString()).trimmed();
    const QString email = textAt(body, "email").value_or(QString()).trimmed();
    const QString password = textAt(body, "password").value_or(QString());
    if (username.isEmpty() || email.isEmpty() || password.isEmpty())
        return fail(400, QStringLiteral("Username, email dan password wajib diisi"));
    if (!email.contains(QLatin1Char('@')))
        return fail(400, QStringLiteral("Format email tidak valid"));
    // The length counts UTF-16 units, so six characters of plain text pass.
    if (password.size() < 6)
        return fail(400, QStringLiteral("Password minimal 6 karakter"));
    // findAccount matches either field, so a new username equal to an existing email, or the
    // reverse, is also refused.
    if (findAccount(username) || findAccount(email))
        return fail(409, QStringLiteral("Username atau email sudah terdaftar"));
    Account& a =
        createAccount(username, email, password, textAt(body, "fullname").value_or(QString()));
    a.company = textAt(body, "company").value_or(QString());
    a.phone = textAt(body, "phone").value_or(QString());
    const QString device = textAt(body, "deviceInfo").value_or(QString());
    // Registration records a REGISTER activity but no login entry, then signs the account straight
    // in with a fresh token.
    addActivity(a, QStringLiteral("REGISTER"), device);
    const QString token = newToken(a);
    boost::json::object out;
    out["message"] = "Registrasi berhasil";
    out["token"] = js(token);
    out["user"] = userJson(a);
    return ok(std::move(out), 201);
}

Answer ServiceState::logout(const Request& request) {
    Auth auth = authenticate(request, true);
    if (auth.refusal)
        return *auth.refusal;
    // The token is read again from the header, which authenticate has already shown starts with
    // "Bearer ", so mid(7) gives the same token it looked up.
    const QString token = QString::fromUtf8(request.header("Authorization").mid(7));
    sessions_[token].state = SessionState::loggedOut;
    // activeToken is cleared only when it is this token, so a later login is not asked to force
    // anything.
    if (auth.account->activeToken == token)
        auth.account->activeToken.clear();
    boost::json::object out;
    out["message"] = "Logout berhasil";
    return ok(std::move(out));
}

Answer ServiceState::profile(const Request& request) {
    Auth auth = authenticate(request, true);
    if (auth.refusal)
        return *auth.refusal;
    boost::json::object out;
    out["user"] = userJson(*auth.account);
    return ok(std::move(out));
}

Answer ServiceState::updateProfile(const Request& request, const boost::json::object& body) {
    Auth auth = authenticate(request, true);
    if (auth.refusal)
        return *auth.refusal;
    Account& a = *auth.account;
    // Every field is checked for kind before any is written, and every check below also runs
    // before the writes, so a refused update changes nothing.
    for (const char* key : {"username", "email", "profilePhoto", "fullname"})
        if (body.contains(key) && !textAt(body, key))
            return fail(400, QStringLiteral("Kolom %1 harus berupa teks").arg(QLatin1String(key)));
    if (const auto u = textAt(body, "username")) {
        Account* other = findAccount(*u);
        // The emptiness check trims, but the stored username is the untrimmed text.
        if (u->trimmed().isEmpty())
            return fail(400, QStringLiteral("Username tidak boleh kosong"));
        // Matching the caller's own account is allowed, so sending unchanged values succeeds.
        if (other && other != &a)
            return fail(409, QStringLiteral("Username sudah digunakan"));
    }
    if (const auto e = textAt(body, "email")) {
        Account* other = findAccount(*e);
        if (!e->contains(QLatin1Char('@')))
            return fail(400, QStringLiteral("Format email tidak valid"));
        if (other && other != &a)
            return fail(409, QStringLiteral("Email sudah digunakan"));
    }
    if (const auto v = textAt(body, "username"))
        a.username = *v;
    if (const auto v = textAt(body, "email"))
        a.email = *v;
    if (const auto v = textAt(body, "profilePhoto"))
        a.profilePhoto = *v;
    if (const auto v = textAt(body, "fullname"))
        a.fullname = *v;
    boost::json::object out;
    out["message"] = "Profil berhasil diperbarui";
    out["user"] = userJson(a);
    return ok(std::move(out));
}

Answer ServiceState::changePassword(const Request& request, const boost::json::object& body) {
    Auth auth = authenticate(request, true);
    if (auth.refusal)
        return *auth.refusal;
    const auto current = textAt(body, "currentPassword");
    const auto next = textAt(body, "newPassword");
    if (!current || !next)
        return fail(400, QStringLiteral("Password lama dan password baru wajib diisi"));
    // Sessions are not touched, so the current token stays valid after a password change.
    if (*current != auth.account->password)
        return fail(400, QStringLiteral("Password saat ini salah"));
    if (next->size() < 6)
        return fail(400, QStringLiteral("Password baru minimal 6 karakter"));
    auth.account->password = *next;
    boost::json::object out;
    out["message"] = "Password berhasil diubah";
    return ok(std::move(out));
}

Answer ServiceState::forgotPassword(const boost::json::object& body) {
    const auto email = textAt(body, "email");
    if (!email || email->isEmpty())
        return fail(400, QStringLiteral("Email wajib diisi"));
    // No session is needed. The last account whose email matches ignoring case is the one reset.
    Account* a = nullptr;
    for (auto& acc : accounts_)
        if (acc.email.compare(*email, Qt::CaseInsensitive) == 0)
            a = &acc;
    if (!a)
        return fail(404, QStringLiteral("Email tidak terdaftar"));
    QString temp;
    // 56 characters: the alphabet and digits without I, O, l, o, 0 and 1. Ten draws give the
    // temporary password, which replaces the old one at once and is returned in the answer.
    const QString alphabet =
        QStringLiteral("ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnpqrstuvwxyz23456789");
    for (int i = 0; i < 10; ++i)
        temp += alphabet[QRandomGenerator::global()->bounded(int(alphabet.size()))];
    a->password = temp;
    boost::json::object out;
    out["message"] = "Password sementara telah dibuat. Segera ganti setelah login.";
    out["tempPassword"] = js(temp);
    return ok(std::move(out));
}

// ---- logs ----

Answer ServiceState::syncLogs(const Request& request, const boost::json::object& body) {
    // Uploads are accepted from anonymous callers, but a bad or stale token is still refused.
    Auth auth = authenticate(request, false);
    if (auth.refusal)
        return *auth.refusal;
    const boost::json::value* logs = body.if_contains("logs");
    if (!logs || !logs->is_array())
        return fail(400, QStringLiteral("\"logs\" harus berupa array"));
    // All entries are checked before anything is stored, so one bad entry refuses the whole
    // upload.
    for (const auto& v : logs->get_array())
        if (!v.is_object() || !textAt(v.get_object(), "action"))
            return fail(400, QStringLiteral("Setiap log harus berupa objek dengan \"action\""));
    // Every accepted upload is kept as sent, with an empty account id for anonymous callers; only
    // signed-in uploads also enter the activity list.
    logUploads_.append({auth.account ? auth.account->id : QString(), logs->get_array()});
    if (auth.account) {
        for (const auto& v : logs->get_array()) {
            boost::json::object e = v.get_object();
            boost::json::object entry;
            entry["id"] = js(newId("log"));
            // Fields of the uploaded entry are copied after the generated id, so an entry that
            // carries its own "id" keeps that one.
            for (auto& kv : e)
                entry[kv.key()] = kv.value();
            // Each entry goes to the front in turn, so uploaded entries a, b, c end up as c, b, a
            // at the top of the list.
            auth.account->activity.insert(auth.account->activity.begin(), std::move(entry));
        }
    }
    boost::json::object out;
    out["message"] = js(QStringLiteral("%1 log tersinkronisasi").arg(logs->get_array().size()));
    return ok(std::move(out));
}

Answer ServiceState::myLogs(const Request& request, bool logins) {
    Auth auth = authenticate(request, true);
    if (auth.refusal)
        return *auth.refusal;
    boost::json::object out;
    // Returns a copy of the whole list, newest first, with no paging.
    out["data"] = logins ? auth.account->logins : auth.account->activity;
    return ok(std::move(out));
}

// ---- regulation requests ----

Answer ServiceState::requestRegulation(const Request& request, const boost::json::object& body) {
    // Anonymous requests are allowed and stored with a null userId, so no account's listing will
    // show them.
    Auth auth = authenticate(request, false);
    if (auth.refusal)
        return *auth.refusal;
    const QString title = textAt(body, "title").value_or(QString()).trimmed();
    if (title.isEmpty())
        return fail(400, QStringLiteral("Judul peraturan wajib diisi"));
    boost::json::object r;
    r["id"] = js(newId("request"));
    r["userId"] =
        auth.account ? boost::json::value(js(auth.account->id)) : boost::json::value(nullptr);
    r["title"] = js(title);
    r["details"] = js(textAt(body, "details").value_or(QString()));
    r["deviceInfo"] = js(textAt(body, "deviceInfo").value_or(QString()));
    r["status"] = "pending";
    r["notifiedStatus"] = "pending";
    r["createdAt"] = js(nowText());
    // A copy is stored and the original is returned, so the answer shows exactly what was saved.
    requests_.push_back(r);
    boost::json::object out;
    out["message"] = "Permohonan peraturan berhasil dikirim";
    out["data"] = std::move(r);
    return ok(std::move(out), 201);
}

Answer ServiceState::myRequests(const Request& request) {
    Auth auth = authenticate(request, true);
    if (auth.refusal)
        return *auth.refusal;
    boost::json::array mine;
    // Lists the caller's requests in creation order, oldest first, unlike myReports.
    for (const auto& v : requests_)
        if (textAt(v.get_object(), "userId") == auth.account->id)
            mine.push_back(v);
    boost::json::object out;
    out["data"] = std::move(mine);
    return ok(std::move(out));
}

Answer ServiceState::markNotified(const Request& request, const boost::json::object& body) {
    Auth auth = authenticate(request, true);
    if (auth.refusal)
        return *auth.refusal;
    const auto id = textAt(body, "id");
    const auto status = textAt(body, "notifiedStatus");
    if (!id || !status)
        return fail(400, QStringLiteral("id dan notifiedStatus wajib diisi"));
    // Only the three status words are accepted, and they must match exactly in lowercase.
    if (*status != QLatin1String("pending") && *status != QLatin1String("diproses") &&
        *status != QLatin1String("selesai"))
        return fail(400, QStringLiteral("notifiedStatus tidak valid"));
    for (auto& v : requests_) {
        boost::json::object& r = v.get_object();
        // A request belonging to someone else gets the same 404 as one that does not exist.
        if (textAt(r, "id") == *id && textAt(r, "userId") == auth.account->id) {
            r["notifiedStatus"] = js(*status);
            boost::json::object out;
            out["message"] = "Status notifikasi diperbarui";
            return ok(std::move(out));
        }
    }
    return fail(404, QStringLiteral("Permohonan tidak ditemukan"));
}

// ---- synchronised lists ----

Answer ServiceState::getList(const Request& request, const QString& kind) {
    Auth auth = authenticate(request, true);
    if (auth.refusal)
        return *auth.refusal;
    Account& a = *auth.account;
    // Any kind other than folders or annotations selects bookmarks; handle only ever passes the
    // three kind names.
    boost::json::array& list = kind == QLatin1String("folders")       ? a.folders
                               : kind == QLatin1String("annotations") ? a.annotations
                                                                      : a.bookmarks;
    boost::json::object out;
    out[js(kind)] = list;
    return ok(std::move(out));
}

Answer ServiceState::syncList(const Request& request, const QString& kind,
                              const boost::json::object& body) {
    Auth auth = authenticate(request, true);
    if (auth.refusal)
        return *auth.refusal;
    // The body must hold an array under the kind's own name, for example {"bookmarks": [...]}, and
    // every element must be an object.
    const boost::json::value* items = body.if_contains(js(kind));
    if (!items || !items->is_array())
        return fail(400, QStringLiteral("\"%1\" harus berupa array").arg(kind));
    for (const auto& v : items->get_array())
        if (!v.is_object())
            return fail(400, QStringLiteral("Setiap elemen \"%1\" harus berupa objek").arg(kind));
    Account& a = *auth.account;
    boost::json::array& list = kind == QLatin1String("folders")       ? a.folders
                               : kind == QLatin1String("annotations") ? a.annotations
                                                                      : a.bookmarks;
    // The upload is the whole list: it replaces what the service held.
    list = items->get_array();
    boost::json::object out;
    out["message"] = js(QStringLiteral("%1 tersinkronisasi").arg(kind));
    out[js(kind)] = list;
    return ok(std::move(out));
}

// ---- catalogue and regulations ----

Answer ServiceState::catalogue(const Request& request) {
    bool okPage = true;
    bool okLimit = true;
    // page defaults to 1 and limit to 20. Text that is not a whole number fails toInt and is
    // refused, as is a limit outside 1 to 100.
    const int page =
        request.queryValue(QStringLiteral("page")).value_or(QStringLiteral("1")).toInt(&okPage);
    const int limit =
        request.queryValue(QStringLiteral("limit")).value_or(QStringLiteral("20")).toInt(&okLimit);
    if (!okPage || page < 1)
        return fail(400, QStringLiteral("Parameter page tidak valid"));
    if (!okLimit || limit < 1 || limit > 100)
        return fail(400, QStringLiteral("Parameter limit tidak valid"));
    const QString search =
        request.queryValue(QStringLiteral("search")).value_or(QString()).trimmed();
    // When given, jenis_peraturan must equal the stored text exactly, including case.
    const auto jenis = request.queryValue(QStringLiteral("jenis_peraturan"));

    std::vector<const boost::json::object*> matches;
    for (const auto& r : regulations_) {
        if (jenis && textAt(r, "jenis_peraturan") != *jenis)
            continue;
        if (!search.isEmpty()) {
            bool found = false;
            // The search text is trimmed and matched case-insensitively as a substring of any of
            // five fields; numbers match through their JSON text, so searching "2023" finds a
            // numeric tahun 2023.
            for (const char* key : {"title", "short_title", "sub_title", "nomor", "tahun"})
                if (textForm(r.contains(key) ? r.at(key) : nullptr)
                        .contains(search, Qt::CaseInsensitive))
                    found = true;
            if (!found)
                continue;
        }
        matches.push_back(&r);
    }
    // Newest first, then by title.
    std::stable_sort(matches.begin(), matches.end(), [](const auto* a, const auto* b) {
        const QString ya = textForm(a->contains("tahun") ? a->at("tahun") : nullptr);
        const QString yb = textForm(b->contains("tahun") ? b->at("tahun") : nullptr);
        if (ya != yb)
            return ya > yb;
        return textAt(*a, "title").value_or(QString()) < textAt(*b, "title").value_or(QString());
    });

    boost::json::array entries;
    // Entries run from (page-1)*limit: page 3 with limit 20 gives matches 40 to 59. A page past
    // the end gives an empty list with a normal pagination block.
    const std::size_t from = std::size_t(page - 1) * std::size_t(limit);
    for (std::size_t i = from; i < matches.size() && i < from + std::size_t(limit); ++i) {
        const boost::json::object& r = *matches[i];
        boost::json::object e;
        for (const char* key : {"id", "title", "short_title", "sub_title", "jenis_peraturan",
                                "nomor", "tahun", "status_regulation", "updated_at"})
            if (const boost::json::value* v = r.if_contains(key))
                e[key] = *v;
        // Counts start at 0 and grow by one with each successful fetch in regulation().
        e["download_count"] = downloadCounts_.value(textAt(r, "id").value_or(QString()), 0);
        entries.push_back(std::move(e));
    }
    boost::json::object pagination;
    pagination["page"] = page;
    pagination["limit"] = limit;
    pagination["total"] = matches.size();
    // Rounds up: 45 matches at limit 20 gives (45+19)/20 = 3 pages, and no matches gives 0.
    pagination["totalPages"] = (matches.size() + std::size_t(limit) - 1) / std::size_t(limit);
    boost::json::object data;
    data["regulations"] = std::move(entries);
    data["pagination"] = std::move(pagination);
    boost::json::object out;
    out["data"] = std::move(data);
    return ok(std::move(out));
}

// Distinct non-empty jenis_peraturan values, in the order their first regulation was stored.
Answer ServiceState::categories() {
    QStringList names;
    for (const auto& r : regulations_) {
        const QString j = textAt(r, "jenis_peraturan").value_or(QString());
        if (!j.isEmpty() && !names.contains(j))
            names << j;
    }
    boost::json::array data;
    for (const QString& n : names)
        data.push_back(js(n));
    boost::json::object out;
    out["data"] = std::move(data);
    return ok(std::move(out));
}

Answer ServiceState::regulation(const Request& request, const QString& id) {
    // No session is needed, but a malformed or stale token is still refused.
    Auth auth = authenticate(request, false);
    if (auth.refusal)
        return *auth.refusal;
    boost::json::object* r = findRegulation(id);
    if (!r)
        return fail(404, QStringLiteral("Peraturan tidak ditemukan"));
    // Only a successful fetch counts; the answer is the full stored regulation, tree included.
    downloadCounts_[id] += 1;
    boost::json::object out;
    out["data"] = *r;
    return ok(std::move(out));
}

// Needs no session and counts no download.
Answer ServiceState::summary(const QString& id) {
    boost::json::object* r = findRegulation(id);
    if (!r)
        return fail(404, QStringLiteral("Peraturan tidak ditemukan"));
    boost::json::object s;
    s["id"] = js(id);
    // Keys that are absent or null are left out rather than sent as null.
    for (const char* key : {"jenis_peraturan", "title", "short_title", "sub_title", "nomor",
                            "tahun", "tanggal_berlaku", "summary", "description"})
        if (const boost::json::value* v = r->if_contains(key); v && !v->is_null())
            s[key] = *v;
    boost::json::array outline;
    int pasal = 0;
    int bab = 0;
    // Both counters must start at zero because collectOutline only adds to them.
    collectOutline(treeOf(*r), 0, outline, pasal, bab);
    s["outline"] = std::move(outline);
    s["total_pasal"] = pasal;
    s["total_bab"] = bab;
    boost::json::object out;
    out["data"] = std::move(s);
    return ok(std::move(out));
}

// Returns the two articles seeded by the constructor.
Answer ServiceState::legal() {
    boost::json::object out;
    out["articles"] = legalArticles_;
    return ok(std::move(out));
}

// ---- reports ----

Answer ServiceState::sendReport(const Request& request, const boost::json::object& body) {
    Auth auth = authenticate(request, true);
    if (auth.refusal)
        return *auth.refusal;
    const QString category = textAt(body, "category").value_or(QString());
    const QString title = textAt(body, "title").value_or(QString()).trimmed();
    const QString description = textAt(body, "description").value_or(QString()).trimmed();
    // Only the three category words are accepted, and they must match exactly.
    if (category != QLatin1String("laporan_masalah") && category != QLatin1String("keluhan") &&
        category != QLatin1String("masukan"))
        return fail(400, QStringLiteral("Kategori laporan tidak valid"));
    if (title.isEmpty() || description.isEmpty())
        return fail(400, QStringLiteral("Judul dan deskripsi wajib diisi"));
    boost::json::object report;
    report["id"] = js(newId("report"));
    report["userId"] = js(auth.account->id);
    report["category"] = js(category);
    report["title"] = js(title);
    report["description"] = js(description);
    report["status"] = "pending";
    // adminReply starts as null and status as pending; nothing here changes either later.
    report["adminReply"] = nullptr;
    report["createdAt"] = js(nowText());
    reports_.push_back(report);
    boost::json::object out;
    out["message"] = "Laporan berhasil dikirim";
    out["data"] = std::move(report);
    return ok(std::move(out), 201);
}

Answer ServiceState::myReports(const Request& request) {
    Auth auth = authenticate(request, true);
    if (auth.refusal)
        return *auth.refusal;
    boost::json::array mine;
    // Walks the list backwards so the caller's reports come newest first.
    for (auto it = reports_.rbegin(); it != reports_.rend(); ++it)
        if (textAt(it->get_object(), "userId") == auth.account->id)
            mine.push_back(*it);
    boost::json::object out;
    out["reports"] = std::move(mine);
    return ok(std::move(out));
}

} // namespace fake_service
