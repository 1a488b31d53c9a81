/*
 * Rounds times down to the hour.
 */
#include "TrafficHour.h"

qint64 HourOf(qint64 utcSeconds)
{
    // The added 3600 handles times before 1970: -1 gives -3600.
    return utcSeconds - ((utcSeconds % 3600) + 3600) % 3600;
}
