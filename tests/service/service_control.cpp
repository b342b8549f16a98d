/*
 * Turns one JSON command object into a call on a FakeService and returns a JSON object describing
 * the outcome. Small readers pull typed fields out of the command, and scriptedReply builds a
 * Reply from the script fields. runControl dispatches on "op", and any unrecognised op, or one
 * missing a required field, gets {"ok":false}.
 */
#include "service_control.h"

#include "fake_service.h"

#include <QString>

#include <chrono>

namespace fake_service {

namespace {

// A missing key or a non-string value gives an empty QString, so the emptiness checks below also
// reject a wrong type.
QString text(const boost::json::object& o, const char* key) {
    const auto* v = o.if_contains(key);
    return v && v->is_string() ? QString::fromUtf8(v->as_string().data(), v->as_string().size())
                               : QString();
}

// Only an int64 value counts, so a fractional number such as 1.5 gets the fallback.
std::int64_t number(const boost::json::object& o, const char* key, std::int64_t fallback) {
    const auto* v = o.if_contains(key);
    return v && v->is_int64() ? v->as_int64() : fallback;
}

boost::json::object failure(const char* why) {
    return {{"ok", false}, {"error", why}};
}

// "kind" takes precedence over "json", and "json" over "body": {"kind":"close","body":"x"} closes
// the connection without answering.
Reply scriptedReply(const boost::json::object& command) {
    const QString kind = text(command, "kind");
    Reply reply;
    if (kind == QLatin1String("noAnswer")) {
        reply = Reply::noAnswer();
    } else if (kind == QLatin1String("close")) {
        reply = Reply::closeConnection();
    } else if (const auto* json = command.if_contains("json")) {
        reply = Reply::json(int(number(command, "status", 200)), *json);
    } else if (command.contains("body")) {
        reply = Reply::answer(int(number(command, "status", 200)), text(command, "body").toUtf8());
    }
    // Neither: the in-memory answer (after the delay).
    reply.delay = std::chrono::milliseconds(number(command, "delayMs", 0));
    // The delay and count apply whichever branch was taken; a times of 0 keeps the script until it
    // is cleared.
    return reply.count(int(number(command, "times", 0)));
}

} // namespace

boost::json::object runControl(FakeService& service, const boost::json::object& command) {
    const QString op = text(command, "op");
    const QByteArray method = text(command, "method").toUtf8();
    const QString path = text(command, "path");
    if (op == QLatin1String("script")) {
        if (method.isEmpty() || path.isEmpty())
            return failure("script needs a method and a path");
        service.script(method, path, scriptedReply(command));
        return {{"ok", true}};
    }
    if (op == QLatin1String("clearScripts")) {
        service.clearScripts();
        return {{"ok", true}};
    }
    if (op == QLatin1String("requests")) {
        // An omitted method or path becomes "*", so {"op":"requests"} counts every request
        // received.
        const QList<Request> received = service.requests(
            method.isEmpty() ? "*" : method, path.isEmpty() ? QStringLiteral("*") : path);
        boost::json::array bodies;
        for (const Request& r : received)
            bodies.emplace_back(boost::json::string_view(r.body.constData(), r.body.size()));
        return {{"ok", true}, {"count", received.size()}, {"bodies", std::move(bodies)}};
    }
    if (op == QLatin1String("clearRequests")) {
        service.clearRequests();
        return {{"ok", true}};
    }
    // An unknown user or kind still answers ok, with an empty items array.
    if (op == QLatin1String("list"))
        return {{"ok", true},
                {"items", service.list(text(command, "user"), text(command, "kind"))}};
    if (op == QLatin1String("setList")) {
        const auto* items = command.if_contains("items");
        if (!items || !items->is_array())
            return failure("setList needs items");
        service.setList(text(command, "user"), text(command, "kind"), items->as_array());
        return {{"ok", true}};
    }
    if (op == QLatin1String("createAccount")) {
        const QString user = text(command, "user");
        if (user.isEmpty())
            return failure("createAccount needs a user");
        service.createAccount(user, text(command, "email"), text(command, "password"),
                              text(command, "fullname"));
        return {{"ok", true}};
    }
    return failure("unknown op");
}

} // namespace fake_service
