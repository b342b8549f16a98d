#pragma once

// How this process's heap grows. A folder scan builds hundreds of megabytes of records on all
// cores at once; where the C library grows each thread's heap a few pages at a time, every growth
// takes the process's memory map for itself and the other threads' first touches of fresh pages
// wait for it. Growing in large steps keeps them apart (the pages are still only taken when
// touched). Called once, early in the start; nothing where the heap needs no help.
namespace heap_tuning {

void apply();

} // namespace heap_tuning
