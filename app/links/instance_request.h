#pragma once

#include <QByteArray>
#include <QUrl>

#include <optional>

// What a later start asks of the program that already runs for its data folder: open the link it
// was started with, or, without one, bring the window to the front. Sent as one line over the
// local socket; the owner answers with one line once it has taken the request on.
struct InstanceRequest {
    std::optional<QUrl> link; // nullopt: bring the window to the front

    // The longest request line the owner reads: room for any link a program can be started
    // with (on Linux one argument holds at most 128 KiB, which percent-encoding may triple; a
    // Windows command line at most 32,767 characters).
    static constexpr qsizetype kMaxLine = 1024 * 1024;

    // The request as one line ("kavorind/1 open <link>" or "kavorind/1 front", with a line break).
    QByteArray encode() const;
    // The request of a line (with or without its line break); nullopt for anything else.
    static std::optional<InstanceRequest> decode(const QByteArray& line);
    // The owner's answer: the request was taken on.
    static QByteArray acceptedAnswer();

    bool operator==(const InstanceRequest&) const = default;
};
