/*
 * Hands out strictly increasing times, moving a repeated or earlier reading to the start of the
 * unit after the last.
 */
#include "utils/creation_clock.h"

#include <utility>

CreationClock::CreationClock(qint64 unitMicroseconds, Now now)
    : unit_(unitMicroseconds)
    , now_(std::move(now)) {}

qint64 CreationClock::unitOf(const IsoDateTime& t) const {
    const qint64 us = t.microsecondsSinceEpoch();
    // Floors toward minus infinity: with a unit of 1000, -1 µs falls in unit -1, not 0.
    return us >= 0 ? us / unit_ : -((-us + unit_ - 1) / unit_);
}

IsoDateTime CreationClock::next(const std::function<bool(const IsoDateTime&)>& taken) {
    IsoDateTime t = now_();
    if (last_ && unitOf(t) <= *last_)
        t = t.addMicroseconds((*last_ + 1) * unit_ - t.microsecondsSinceEpoch());
    while (taken && taken(t))
        t = t.addMicroseconds((unitOf(t) + 1) * unit_ - t.microsecondsSinceEpoch());
    last_ = unitOf(t);
    return t;
}
