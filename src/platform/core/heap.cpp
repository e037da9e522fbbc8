/*
 * Raises the allocator's trim threshold to 256 MiB where mallopt offers that setting; elsewhere
 * does nothing.
 */
#include "heap.h"

#include <malloc.h>

void keepFreedHeapForReuse()
{
#ifdef M_TRIM_THRESHOLD
    mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
#endif
}
