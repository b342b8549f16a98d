#include "service/answer_body.h"

#include <zlib.h>

#include <array>

namespace {

constexpr qint64 kStep = 64 * 1024;

// zlib's window bits: a gzip member, a zlib stream, or raw deflate data.
constexpr int kGzip = 16 + MAX_WBITS;
constexpr int kZlib = MAX_WBITS;
constexpr int kRaw = -MAX_WBITS;

} // namespace

struct AnswerBody::Inflater {
    z_stream stream{};
    int windowBits;
    bool ready;
    bool ended = false; // the last stream ended

    explicit Inflater(int bits)
        : windowBits(bits)
        , ready(inflateInit2(&stream, bits) == Z_OK) {}
    ~Inflater() {
        if (ready)
            inflateEnd(&stream);
    }
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;

    // "deflate" answers are zlib streams by the standard, raw deflate data from some servers: a
    // body whose very first bytes are no zlib header is read again as raw data.
    bool switchToRaw() {
        if (windowBits != kZlib || stream.total_out > 0)
            return false;
        inflateEnd(&stream);
        stream = z_stream{};
        windowBits = kRaw;
        ready = inflateInit2(&stream, kRaw) == Z_OK;
        return ready;
    }
};

AnswerBody::AnswerBody(qint64 limit)
    : limit_(limit) {}

AnswerBody::~AnswerBody() = default;

bool AnswerBody::begin(const QByteArray& contentEncoding, qint64 announcedSize) {
    const QByteArray encoding = contentEncoding.trimmed().toLower();
    if (encoding == "gzip" || encoding == "x-gzip")
        inflater_ = std::make_unique<Inflater>(kGzip);
    else if (encoding == "deflate")
        inflater_ = std::make_unique<Inflater>(kZlib);
    else if (!encoding.isEmpty() && encoding != "identity")
        return fail(State::Unreadable);
    if (inflater_ && !inflater_->ready)
        return fail(State::Unreadable);
    if (!inflater_ && announcedSize >= 0) {
        if (announcedSize > limit_)
            return fail(State::TooLarge);
        expected_ = announcedSize;
        body_.reserve(announcedSize);
    }
    return true;
}

bool AnswerBody::append(const QByteArray& bytes) {
    if (state_ != State::Receiving)
        return false;
    if (!inflater_)
        return accept(bytes.constData(), bytes.size());
    return inflate(bytes);
}

bool AnswerBody::inflate(const QByteArray& bytes) {
    Inflater& z = *inflater_;
    // Only bytes at the very start of the body may be read again as raw deflate data.
    const bool atStart = z.stream.total_in == 0;
    if (z.ended && !bytes.isEmpty()) {
        // Another gzip member follows the last one.
        if (inflateReset(&z.stream) != Z_OK)
            return fail(State::Unreadable);
        z.ended = false;
    }
    z.stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.constData()));
    z.stream.avail_in = uInt(bytes.size());
    std::array<char, kStep> out;
    while (z.stream.avail_in > 0) {
        z.stream.next_out = reinterpret_cast<Bytef*>(out.data());
        z.stream.avail_out = uInt(out.size());
        const int rc = ::inflate(&z.stream, Z_NO_FLUSH);
        if (rc == Z_DATA_ERROR && atStart && z.switchToRaw()) {
            z.stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.constData()));
            z.stream.avail_in = uInt(bytes.size());
            continue;
        }
        if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR)
            return fail(State::Unreadable);
        const qint64 produced = qint64(out.size()) - z.stream.avail_out;
        if (!accept(out.data(), produced))
            return false;
        if (rc == Z_STREAM_END) {
            z.ended = true;
            if (z.stream.avail_in == 0)
                break;
            if (inflateReset(&z.stream) != Z_OK)
                return fail(State::Unreadable);
            z.ended = false;
        } else if (rc == Z_BUF_ERROR && produced == 0) {
            break; // everything given is taken in; more input is needed
        }
    }
    // Output still held back by zlib (a full step) comes with the next bytes or at the end.
    while (z.stream.avail_out == 0 && !z.ended) {
        z.stream.next_out = reinterpret_cast<Bytef*>(out.data());
        z.stream.avail_out = uInt(out.size());
        const int rc = ::inflate(&z.stream, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR)
            return fail(State::Unreadable);
        if (!accept(out.data(), qint64(out.size()) - z.stream.avail_out))
            return false;
        if (rc == Z_STREAM_END)
            z.ended = true;
        if (rc == Z_BUF_ERROR)
            break;
    }
    return true;
}

bool AnswerBody::finish() {
    if (state_ != State::Receiving)
        return false;
    if (inflater_ && !inflater_->ended)
        return fail(State::Unreadable);
    return true;
}

bool AnswerBody::accept(const char* data, qint64 size) {
    if (size <= 0)
        return true;
    if (body_.size() + size > limit_)
        return fail(State::TooLarge);
    body_.append(data, size);
    return true;
}

bool AnswerBody::fail(State state) {
    state_ = state;
    body_ = QByteArray(); // releases the memory, not only the contents
    inflater_.reset();
    return false;
}

QByteArray AnswerBody::take() {
    return std::exchange(body_, QByteArray());
}
