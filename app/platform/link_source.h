#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QUrl>

#include <optional>

// The platform's source of opened links: the link the program was started with, as the platform
// reports it apart from the command line, and the links opened while it runs.
//
// The system starts a new process for every opened link, with the link as its argument (see
// url_scheme_registration.h); the link handling reads that argument itself, so the desktop's
// source reports no initial link of its own. When the program already runs for the same data
// folder, that new process hands its link over and ends; the running program's application
// object then emits linkReceived with it.
class LinkSource : public QObject {
    Q_OBJECT
public:
    explicit LinkSource(QObject* parent = nullptr)
        : QObject(parent) {}
    ~LinkSource() override = default;

    // The link that started the program; nullopt when none. May throw std::exception.
    virtual QCoro::Task<std::optional<QUrl>> getInitialLink();

signals:
    // A link opened while the program runs.
    void linkReceived(const QUrl& link);
    // The stream of links failed; error says why.
    void streamError(const QString& error);
};
