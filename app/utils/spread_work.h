#pragma once

#include <functional>

// One piece of work in parts, spread over the threads that are free.
namespace spread_work {

// Runs part(0) .. part(count - 1), each once, on this thread and on the free threads of the
// global pool. It never waits for a thread to become free (the parts no free thread takes, this
// one runs), so it may run on a thread of that pool too. Returns once every part has returned;
// part must not throw.
void run(int count, const std::function<void(int)>& part);

// Whether work on this thread may be spread: false while an InOrderHere lives on it, and the work
// is then done the plain way, in order (what the spread work must come to: a test compares the
// two).
bool allowed();

// While one lives, work on its thread is not spread (allowed() is false; run() takes every part
// itself, in order).
class InOrderHere {
public:
    InOrderHere();
    ~InOrderHere();
    InOrderHere(const InOrderHere&) = delete;
    InOrderHere& operator=(const InOrderHere&) = delete;

private:
    bool before_;
};

} // namespace spread_work
