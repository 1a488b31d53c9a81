/*
 * Both readings go through a replaceable function object held for the whole process: one that is
 * set is called on every reading, an empty one falls back to the system.
 */
#include "Clock.h"

#include "SystemBootTime.h"

namespace {
std::function<QDateTime()> nowSource;
std::function<qint64()> bootSource;
} // namespace

namespace Clock {

QDateTime Now()
{
    return nowSource ? nowSource() : QDateTime::currentDateTime();
}

qint64 MillisecondsSinceBoot()
{
    return bootSource ? bootSource() : SystemBootMilliseconds();
}

void SetNowSource(std::function<QDateTime()> source)
{
    nowSource = std::move(source);
}

void SetBootMillisecondsSource(std::function<qint64()> source)
{
    bootSource = std::move(source);
}

} // namespace Clock
