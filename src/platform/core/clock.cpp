/*
 * Hands out one process-wide clock through a bare pointer, using the static system clock while
 * that is null.
 */
#include "clock.h"

namespace {
SystemClock g_systemClock;
Clock *g_clock = nullptr;
} // namespace

Clock &Clock::current()
{
    return g_clock ? *g_clock : g_systemClock;
}

void Clock::setCurrent(Clock *clock)
{
    g_clock = clock;
}
