#pragma once

// Freed heap is kept for reuse, up to a bound, instead of going back to the system at every free: a document's
// tables are freed and read again in bulk (a document closed, the next opened, a table reloaded), and memory
// handed back would be faulted in again page by page. Called once at start by the program.
void keepFreedHeapForReuse();
