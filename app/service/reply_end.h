#pragma once

#include <QNetworkReply>
#include <QObject>

#include <coroutine>

namespace service {

// Awaits a reply's end and resumes the waiting coroutine once. QtNetwork can emit finished()
// twice for one reply (an abort() that meets the transfer's own failure already on its way to
// the UI thread); resuming the call again, when its frame is gone, would run through freed
// memory.
class ReplyEnd {
public:
    explicit ReplyEnd(QNetworkReply* reply)
        : reply_(reply) {}
    bool await_ready() const noexcept { return reply_->isFinished(); }
    void await_suspend(std::coroutine_handle<> waiting) {
        QObject::connect(
            reply_, &QNetworkReply::finished, reply_, [waiting] { waiting.resume(); },
            Qt::SingleShotConnection);
    }
    void await_resume() const noexcept {}

private:
    QNetworkReply* reply_;
};

} // namespace service
