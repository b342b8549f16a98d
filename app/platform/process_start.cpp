#include "platform/process_start.h"

#include <QtGlobal>

#include <cstdint>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <QByteArray>
#include <QFile>
#include <QList>
#include <time.h>
#include <unistd.h>
#endif

namespace process_start {

namespace {

using std::chrono::steady_clock;

// A start longer ago than this is no start of ours to count from (a clock that jumped).
constexpr std::chrono::seconds kPlausible{60};

std::optional<steady_clock::time_point> before(steady_clock::duration elapsed) {
    if (elapsed < steady_clock::duration::zero())
        elapsed = steady_clock::duration::zero();
    if (elapsed > kPlausible)
        return std::nullopt;
    return steady_clock::now() - elapsed;
}

#ifdef Q_OS_WIN

std::uint64_t ticksOf(const FILETIME& t) {
    return (std::uint64_t(t.dwHighDateTime) << 32) | t.dwLowDateTime;
}

#endif

} // namespace

std::optional<steady_clock::time_point> time() {
#ifdef Q_OS_WIN
    FILETIME creation, exit, kernel, user, now;
    if (!GetProcessTimes(GetCurrentProcess(), &creation, &exit, &kernel, &user))
        return std::nullopt;
    GetSystemTimePreciseAsFileTime(&now);
    // 100-ns units; the creation time is taken from the coarse system clock (its interval is
    // 15.6 ms at most).
    const auto elapsed = std::chrono::duration<std::int64_t, std::ratio<1, 10000000>>(
                             std::int64_t(ticksOf(now) - ticksOf(creation))) -
                         std::chrono::microseconds(15625);
    return before(std::chrono::duration_cast<steady_clock::duration>(elapsed));
#else
    // Field 22 of /proc/self/stat, in clock ticks since the boot; the fields after the name
    // (which may hold blanks and parentheses) start with the third.
    QFile stat(QStringLiteral("/proc/self/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray text = stat.readAll();
    const qsizetype nameEnd = text.lastIndexOf(')');
    if (nameEnd < 0)
        return std::nullopt;
    const QList<QByteArray> fields = text.mid(nameEnd + 2).split(' ');
    constexpr int kStartField = 22 - 3;
    bool ok = false;
    const qulonglong startTicks = fields.value(kStartField).toULongLong(&ok);
    const long ticksPerSecond = sysconf(_SC_CLK_TCK);
    timespec boot{};
    if (!ok || ticksPerSecond <= 0 || clock_gettime(CLOCK_BOOTTIME, &boot) != 0)
        return std::nullopt;
    using namespace std::chrono;
    // The end of the tick the start fell in.
    const auto started = duration_cast<nanoseconds>(
        duration<double>(double(startTicks + 1) / double(ticksPerSecond)));
    const auto now = seconds(boot.tv_sec) + nanoseconds(boot.tv_nsec);
    return before(duration_cast<steady_clock::duration>(now - started));
#endif
}

} // namespace process_start
