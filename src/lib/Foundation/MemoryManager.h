#pragma once

// What the program's memory manager holds: the bytes it has handed out and
// not yet taken back, and the bytes it keeps free for reuse without asking
// the system. The program links tcmalloc unless a sanitizer brings its
// own allocator; the C library's figures serve then.

#include <QtGlobal>

qint64 AllocatedMemoryBytes();
qint64 FreeMemoryBytes();
// Hands the free pages the manager keeps back to the system, after a
// large amount of memory was freed at once.
void ReleaseFreeMemory();
