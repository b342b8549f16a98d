#pragma once

// How this process's heap grows. A folder scan builds hundreds of megabytes of records on all
// cores at once; where the C library grows each thread's heap a few pages at a time, every growth
// takes the process's memory map for itself and the other threads' first touches of fresh pages
// wait for it. Growing in large steps keeps them apart (the pages are still only taken when
// touched). Called once, early in the start; nothing where the heap needs no help.
namespace heap_tuning {

void apply();

// Gives the system back the memory this process's heaps hold free, the large steps above
// included: for a thread at the end of a burst of work (a folder scan's reading), whose buffers
// and parse memory are free again but would otherwise stay with the process. Takes about ten
// milliseconds after a large scan, and what is given back is faulted in again when the heap next
// needs it: once after a burst, never on the UI thread.
void releaseFree();

} // namespace heap_tuning
