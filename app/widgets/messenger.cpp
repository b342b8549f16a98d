/*
 * Shows queued messages one at a time. Each message without an action is closed by a single-shot
 * timer, which moves to the next. serial counts each change of the current message, so QML can
 * tell apart two messages with the same text.
 */
#include "widgets/messenger.h"

Messenger::Messenger(QObject* parent)
    : QObject(parent) {
    timer_.setSingleShot(true);
    // The timer's timeout goes through hideCurrent, so a timeout arriving with nothing shown does
    // nothing.
    connect(&timer_, &QTimer::timeout, this, &Messenger::hideCurrent);
}

void Messenger::show(Message message) {
    queue_.push_back(std::move(message));
    // While a message is shown, a new one only waits in the queue; hideCurrent or the timer brings
    // it forward.
    if (!current_)
        showNext();
}

void Messenger::showText(const QString& text, const QColor& color, int durationMs) {
    Message m;
    m.text = text;
    m.color = color;
    m.durationMs = durationMs;
    show(std::move(m));
}

void Messenger::showBusy(const QString& text, int durationMs) {
    Message m;
    m.text = text;
    m.durationMs = durationMs;
    m.busy = true;
    show(std::move(m));
}

void Messenger::showNext() {
    // The old timer is stopped first, so a timeout meant for the previous message cannot close
    // this one early.
    timer_.stop();
    if (queue_.empty()) {
        current_.reset();
    } else {
        current_ = std::move(queue_.front());
        queue_.pop_front();
        // A message with an action gets no timer, so durationMs has no effect on it.
        if (!current_->action)
            timer_.start(current_->durationMs);
    }
    ++serial_;
    emit currentChanged();
}

void Messenger::hideCurrent() {
    if (current_)
        showNext();
}

void Messenger::clear() {
    queue_.clear();
    hideCurrent();
}

void Messenger::triggerAction() {
    if (!current_)
        return;
    // The action is copied before hideCurrent replaces current_, since that destroys the message
    // holding it.
    auto action = current_->action;
    hideCurrent();
    if (action)
        action();
}
