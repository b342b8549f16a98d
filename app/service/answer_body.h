#pragma once

#include <QByteArray>

#include <memory>

// The body of one answer of the service as it arrives, decoded ("gzip", "deflate" or none) and
// counted against a limit on its decoded size, so that neither a large answer nor a small
// compressed one that expands is ever held whole. Compressed bytes are inflated in steps of
// 64 KiB: the memory used stays within the limit plus one step.
class AnswerBody {
public:
    enum class State {
        Receiving,
        TooLarge,   // the decoded body passed the limit; what came is released
        Unreadable, // an encoding this reader does not know, or compressed bytes that break off
    };

    explicit AnswerBody(qint64 limit);
    ~AnswerBody();
    AnswerBody(const AnswerBody&) = delete;
    AnswerBody& operator=(const AnswerBody&) = delete;

    // The answer's Content-Encoding ("gzip", "x-gzip", "deflate", "identity" or empty); a size
    // announced for an uncompressed body (-1: none) is checked at once. False when the body
    // cannot be taken.
    bool begin(const QByteArray& contentEncoding, qint64 announcedSize);
    // Adds bytes as they came; false once the body cannot be taken (state() says why).
    bool append(const QByteArray& bytes);
    // The end of the answer; false when a compressed body is incomplete.
    bool finish();

    State state() const { return state_; }
    qint64 limit() const { return limit_; }
    // The decoded bytes so far.
    qint64 size() const { return body_.size(); }
    // The whole size when it is known before the end (an uncompressed body with a
    // Content-Length), -1 otherwise.
    qint64 expectedSize() const { return expected_; }
    QByteArray take();

private:
    bool accept(const char* data, qint64 size);
    bool fail(State state);
    bool inflate(const QByteArray& bytes);

    struct Inflater;
    qint64 limit_;
    qint64 expected_ = -1;
    State state_ = State::Receiving;
    QByteArray body_;
    std::unique_ptr<Inflater> inflater_; // null: the body is not compressed
};
