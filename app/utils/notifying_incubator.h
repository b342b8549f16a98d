#pragma once

#include <QQmlIncubator>

#include <functional>

// An asynchronous incubation that calls onDone once its object is ready or has failed (from the
// incubation's own turn: onDone should only schedule what follows).
class NotifyingIncubator : public QQmlIncubator {
public:
    explicit NotifyingIncubator(std::function<void()> onDone)
        : QQmlIncubator(QQmlIncubator::Asynchronous)
        , onDone_(std::move(onDone)) {}

protected:
    void statusChanged(Status status) override {
        if (status == Ready || status == Error)
            onDone_();
    }

private:
    std::function<void()> onDone_;
};
