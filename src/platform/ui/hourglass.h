#pragma once

// Shows the hourglass cursor for its lifetime and restores the previous cursor on every exit path; without a
// GUI application it does nothing.
class HourglassGuard {
public:
    HourglassGuard();
    ~HourglassGuard();
    HourglassGuard(const HourglassGuard &) = delete;
    HourglassGuard &operator=(const HourglassGuard &) = delete;

private:
    bool m_active;
};
