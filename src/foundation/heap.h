#pragma once

namespace qo {

// Lets the heap of a short-lived process grow in large pages where the system offers them
// (transparent huge pages on request). Opening the largest markbook touches some fifteen
// megabytes of new heap; in pages of 4 KB that is thousands of page faults, which cost a
// batch command more than the reading itself. Untouched heap takes no memory, and a system
// without large pages keeps small ones. Call first thing in main, before the heap is in use.
void preferLargeHeapPages();

}  // namespace qo
