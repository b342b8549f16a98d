#pragma once

#include <QObject>
#include <QQmlIncubationController>
#include <QTimer>

#include <chrono>

// Incubates the engine's asynchronously created objects in slices of a few milliseconds, one
// slice a turn of the event loop, whether or not a window shows yet: the UI thread keeps
// turning (input, timers, frames) while a large tree of objects is made.
class SlicedIncubationController : public QObject, public QQmlIncubationController {
    Q_OBJECT
public:
    explicit SlicedIncubationController(std::chrono::milliseconds slice, QObject* parent = nullptr);

protected:
    void incubatingObjectCountChanged(int count) override;

private:
    std::chrono::milliseconds slice_;
    QTimer turns_;
};
