/*
 * Joins CLOCK_BOOTTIME's whole seconds with its nanoseconds, truncated to milliseconds.
 */
#include "SystemBootTime.h"

#include <ctime>

qint64 SystemBootMilliseconds()
{
    timespec ts{};
    clock_gettime(CLOCK_BOOTTIME, &ts);
    return qint64(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}
