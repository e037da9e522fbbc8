#pragma once

#include <QDate>
#include <QDateTime>

// Today and now, replaceable in tests.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDate today() const = 0;
    virtual QDateTime now() const = 0;

    // The clock in use; the system clock unless a test installed another.
    static Clock &current();
    // Installs a clock (nullptr restores the system clock); the caller keeps ownership.
    static void setCurrent(Clock *clock);
};

class SystemClock : public Clock {
public:
    QDate today() const override { return QDate::currentDate(); }
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};

// A clock fixed at a given moment.
class FixedClock : public Clock {
public:
    explicit FixedClock(const QDateTime &moment)
        : m_moment(moment)
    {
    }
    QDate today() const override { return m_moment.date(); }
    QDateTime now() const override { return m_moment; }
    void setMoment(const QDateTime &moment) { m_moment = moment; }

private:
    QDateTime m_moment;
};
