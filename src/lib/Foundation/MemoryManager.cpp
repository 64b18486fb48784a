/*
 * Reports and trims the allocator's memory, with tcmalloc or the C library chosen at compile time.
 */
#include "Foundation/MemoryManager.h"

#if defined(KESTROVA_TCMALLOC)
#include <gperftools/malloc_extension_c.h>
#else
#include <malloc.h>
#endif

namespace {

#if defined(KESTROVA_TCMALLOC)
qint64 NumericProperty(const char* iName)
{
    size_t value = 0;
    // A property the allocator does not know counts as 0, so the sums below still work.
    return MallocExtension_GetNumericProperty(iName, &value) ? qint64(value) : 0;
}
#endif

} // namespace

qint64 AllocatedMemoryBytes()
{
#if defined(KESTROVA_TCMALLOC)
    return NumericProperty("generic.current_allocated_bytes");
#else
    const struct mallinfo2 info = mallinfo2();
    // Large blocks mapped directly from the system are counted in hblkhd, not in uordblks, so both
    // are needed.
    return qint64(info.uordblks + info.hblkhd);
#endif
}

qint64 FreeMemoryBytes()
{
#if defined(KESTROVA_TCMALLOC)
    // Free pages of the page heap and free objects of the caches.
    return NumericProperty("tcmalloc.pageheap_free_bytes") + NumericProperty("tcmalloc.central_cache_free_bytes")
        + NumericProperty("tcmalloc.thread_cache_free_bytes") + NumericProperty("tcmalloc.transfer_cache_free_bytes");
#else
    return qint64(mallinfo2().fordblks);
#endif
}

void ReleaseFreeMemory()
{
#if defined(KESTROVA_TCMALLOC)
    MallocExtension_ReleaseFreeMemory();
#else
    // The 0 asks for no spare padding to be kept at the top of the heap.
    malloc_trim(0);
#endif
}
