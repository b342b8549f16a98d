/*
 * Writes and reads the one-line protocol between a later start and the owner: a fixed prefix, then
 * "front" or "open " followed by the link's encoded form. decode() refuses a line over kMaxLine, a
 * missing prefix, an unknown command, or a link that is invalid or relative under strict parsing.
 */
#include "links/instance_request.h"

namespace {

const QByteArray kPrefix = QByteArrayLiteral("kavorind/1 ");
const QByteArray kOpen = QByteArrayLiteral("open ");
const QByteArray kFront = QByteArrayLiteral("front");

} // namespace

QByteArray InstanceRequest::encode() const {
    if (!link)
        return kPrefix + kFront + '\n';
    // The encoded form is ASCII without blanks or line breaks.
    return kPrefix + kOpen + link->toEncoded() + '\n';
}

std::optional<InstanceRequest> InstanceRequest::decode(const QByteArray& line) {
    QByteArray text = line;
    if (text.endsWith('\n'))
        text.chop(1);
    if (text.size() > kMaxLine || !text.startsWith(kPrefix))
        return std::nullopt;
    text.remove(0, kPrefix.size());
    if (text == kFront)
        return InstanceRequest{};
    if (!text.startsWith(kOpen))
        return std::nullopt;
    const QUrl link = QUrl::fromEncoded(text.mid(kOpen.size()), QUrl::StrictMode);
    if (!link.isValid() || link.isRelative())
        return std::nullopt;
    return InstanceRequest{link};
}

QByteArray InstanceRequest::acceptedAnswer() {
    return QByteArrayLiteral("ok\n");
}
