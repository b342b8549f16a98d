#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

#include <memory>

class NotifyingIncubator;
class QQmlComponent;
class QQmlEngine;

// The root object of a user interface made without holding the UI thread: its types load on
// the engine's loader thread, then its objects are incubated in the slices of the engine's
// incubation controller. Owns the root object (deleted with this, before the engine goes).
class IncubatedRoot : public QObject {
    Q_OBJECT
public:
    IncubatedRoot(QQmlEngine* engine, const QUrl& url, QObject* parent = nullptr);
    ~IncubatedRoot() override;

    // Whatever is left of the making is done at once, holding the UI thread: for a moment by
    // which the root must run (the routing of a link at start).
    void finishNow();

    // The root object once created (nullptr before, and after a failure).
    QObject* object() const { return object_.get(); }

signals:
    // Emitted once, from a turn of the event loop of its own.
    void created(QObject* object);
    void failed(const QString& errors);

private:
    void componentStatusChanged();
    void incubate();
    void incubated();

    QQmlEngine* engine_;
    QUrl url_;
    std::unique_ptr<QQmlComponent> component_;
    std::unique_ptr<NotifyingIncubator> incubator_;
    std::unique_ptr<QObject> object_;
};
