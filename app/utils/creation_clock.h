#pragma once

#include "utils/iso_date_time.h"

#include <QtGlobal>

#include <functional>
#include <optional>

// The creation times of records whose ids are made from their time: each one later, in whole
// units (1 µs, 1 ms), than every time this clock handed out before, even when the clock reading
// repeats or goes back, and skipping the times that taken() refuses (an id already in a list).
class CreationClock {
public:
    using Now = std::function<IsoDateTime()>;
    explicit CreationClock(qint64 unitMicroseconds, Now now = &IsoDateTime::now);

    IsoDateTime next(const std::function<bool(const IsoDateTime&)>& taken = {});

private:
    qint64 unitOf(const IsoDateTime& t) const;

    qint64 unit_;
    Now now_;
    std::optional<qint64> last_; // the unit of the last time handed out
};
