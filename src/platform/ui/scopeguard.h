#pragma once

#include "valtorapplication.h"

#include <utility>

// Runs its work when it goes out of scope, on every exit path. A failure of the work is shown to the user,
// never thrown from the destructor.
template <typename Work> class ScopeGuard {
public:
    explicit ScopeGuard(Work work)
        : m_work(std::move(work))
    {
    }
    ~ScopeGuard()
    {
        if (m_active)
            runReporting(m_work);
    }
    ScopeGuard(const ScopeGuard &) = delete;
    ScopeGuard &operator=(const ScopeGuard &) = delete;

    // The work is not run.
    void dismiss() { m_active = false; }

private:
    Work m_work;
    bool m_active = true;
};
