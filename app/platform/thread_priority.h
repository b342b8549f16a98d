#pragma once

// The UI thread and the thread that draws its frames come first: work that only fills the pools
// (reading a folder, building records, serialising lists) yields the processor to them. Without
// this the pool threads, one a core, take their share of every core at the UI thread's own
// priority, and a frame or an input event waits its turn behind them.
namespace thread_priority {

// Lowers the calling thread's priority below the UI thread's, once: a pool thread that does
// background work calls it at the start of each piece (a later call costs a thread-local read).
// On Linux the thread's nice value goes up (which a process may always do, and never undo);
// on Windows the thread is set below normal.
void yieldToInterface();

} // namespace thread_priority
