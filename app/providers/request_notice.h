#pragma once

#include <QColor>
#include <QMetaType>
#include <QString>
#include <QVariantMap>

#include <boost/json.hpp>

// One of the user's regulation requests as the notice list shows it.
struct RequestNotice {
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString status MEMBER status)
    Q_PROPERTY(QString message MEMBER message)
    Q_PROPERTY(QString icon MEMBER icon)
    Q_PROPERTY(QColor iconColor MEMBER iconColor)
public:
    QString id;       // the request's id from the service
    QString title;    // the requested regulation's title
    QString status;   // "pending", "diproses", "selesai" or another value of the service
    QString message;  // the sentence of the status
    QString icon;     // icon-font name: check circle, sync arrows or hourglass
    QColor iconColor; // green, blue or orange

    // The notice of a request with that id, title and status ("pending" when the service sent
    // none).
    static RequestNotice make(const QString& id, const QString& title, const QString& status);
    static QString messageFor(const QString& status, const QString& title);

    QVariantMap toVariantMap() const;
    bool operator==(const RequestNotice&) const = default;
};

// An element of the login history from the service: a JSON object of which this system reads
// "deviceInfo" and "timestamp".
struct LoginLogEntry {
    boost::json::object json;

    // The text form of "deviceInfo" / "timestamp"; the empty text when absent or null.
    QString deviceInfo() const;
    QString timestamp() const;
    bool hasDeviceInfo() const;
};
