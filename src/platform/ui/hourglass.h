#pragma once

// Shows the hourglass cursor for its lifetime and restores the previous cursor on every exit path.
class HourglassGuard {
public:
    HourglassGuard();
    ~HourglassGuard();
    HourglassGuard(const HourglassGuard &) = delete;
    HourglassGuard &operator=(const HourglassGuard &) = delete;
};
