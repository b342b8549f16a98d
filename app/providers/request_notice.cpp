/*
 * Builds the notice of one regulation request from its id, title and status, picking the message,
 * icon and colour by status, and hands it to QML as a map. It also reads the "deviceInfo" and
 * "timestamp" fields of a login-history JSON object as text.
 */
#include "providers/request_notice.h"

#include "service/api_envelope.h"

RequestNotice RequestNotice::make(const QString& id, const QString& title, const QString& status) {
    RequestNotice n;
    n.id = id;
    n.title = title;
    n.status = status;
    n.message = messageFor(status, title);
    // Only "selesai" and "diproses" get their own looks. Any other status, such as "pending", an
    // empty text or an unknown value, takes the hourglass and orange branch, which matches the
    // waiting sentence that messageFor gives the same status.
    if (status == QLatin1String("selesai")) {
        n.icon = QStringLiteral("check_circle");
        n.iconColor = QColor(0xFF4CAF50); // green
    } else if (status == QLatin1String("diproses")) {
        n.icon = QStringLiteral("sync");
        n.iconColor = QColor(0xFF2196F3); // blue
    } else {
        n.icon = QStringLiteral("hourglass_empty");
        n.iconColor = QColor(0xFFFF9800); // orange
    }
    return n;
}

// The same three-way test as make, so a status's message and icon always agree.
QString RequestNotice::messageFor(const QString& status, const QString& title) {
    if (status == QLatin1String("selesai"))
        return QStringLiteral("Permohonan \"%1\" telah selesai diproses dan diunggah!").arg(title);
    if (status == QLatin1String("diproses"))
        return QStringLiteral("Permohonan \"%1\" sedang diproses oleh admin.").arg(title);
    return QStringLiteral("Permohonan \"%1\" berhasil diajukan dan menunggu persetujuan.")
        .arg(title);
}

QVariantMap RequestNotice::toVariantMap() const {
    return {{QStringLiteral("id"), id},         {QStringLiteral("title"), title},
            {QStringLiteral("status"), status}, {QStringLiteral("message"), message},
            {QStringLiteral("icon"), icon},     {QStringLiteral("iconColor"), iconColor}};
}

namespace {

// A missing key and a JSON null both give the empty QString. Every other value, including an empty
// string, is handed to ApiEnvelope::textForm.
QString textOf(const boost::json::object& o, std::string_view key) {
    const boost::json::value* v = o.if_contains(key);
    if (!v || v->is_null())
        return QString();
    return ApiEnvelope::textForm(*v);
}

} // namespace

QString LoginLogEntry::deviceInfo() const {
    return textOf(json, "deviceInfo");
}
QString LoginLogEntry::timestamp() const {
    return textOf(json, "timestamp");
}

// Uses the same absent-or-null test as textOf. A "deviceInfo" that is present but an empty string
// gives true here while deviceInfo() returns empty text.
bool LoginLogEntry::hasDeviceInfo() const {
    const boost::json::value* v = json.if_contains("deviceInfo");
    return v && !v->is_null();
}
