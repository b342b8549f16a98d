#include "sliced_incubation.h"

SlicedIncubationController::SlicedIncubationController(std::chrono::milliseconds slice,
                                                       QObject* parent)
    : QObject(parent)
    , slice_(slice) {
    // A zero interval: a slice each time the events waiting have been handled.
    turns_.setInterval(0);
    connect(&turns_, &QTimer::timeout, this, [this] { incubateFor(int(slice_.count())); });
}

void SlicedIncubationController::incubatingObjectCountChanged(int count) {
    if (count > 0)
        turns_.start();
    else
        turns_.stop();
}
