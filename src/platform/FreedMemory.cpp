#include "FreedMemory.h"

#include <malloc.h>

void ReturnFreedMemoryPromptly()
{
    mallopt(M_ARENA_MAX, 2); // a few threads; an arena each only holds freed memory longer
    mallopt(M_MMAP_THRESHOLD, 64 * 1024);
    mallopt(M_TRIM_THRESHOLD, 64 * 1024);
}
