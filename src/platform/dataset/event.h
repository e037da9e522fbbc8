#pragma once

#include <functional>
#include <memory>
#include <vector>

// A list of handlers that attach and detach at run time. A handler may detach itself, or others, while the
// event runs: a handler detached during a run is not called afterwards.
template <typename... Args> class Event {
public:
    using Handler = std::function<void(Args...)>;
    using Id = int;

    Id attach(Handler handler)
    {
        auto slot = std::make_shared<Slot>(Slot {++m_lastId, std::move(handler), true});
        m_slots.push_back(slot);
        return slot->id;
    }
    void detach(Id id)
    {
        for (auto it = m_slots.begin(); it != m_slots.end(); ++it) {
            if ((*it)->id == id) {
                (*it)->active = false;
                m_slots.erase(it);
                return;
            }
        }
    }
    void detachAll()
    {
        for (auto &s : m_slots)
            s->active = false;
        m_slots.clear();
    }
    bool isEmpty() const { return m_slots.empty(); }

    void operator()(Args... args) const
    {
        if (m_slots.empty())
            return;
        const auto snapshot = m_slots;
        for (const auto &s : snapshot) {
            if (s->active)
                s->handler(args...);
        }
    }

private:
    struct Slot {
        Id id;
        Handler handler;
        bool active;
    };
    std::vector<std::shared_ptr<Slot>> m_slots;
    Id m_lastId = 0;
};

// Detaches a handler when it goes out of scope.
template <typename... Args> class ScopedHandler {
public:
    ScopedHandler(Event<Args...> &event, typename Event<Args...>::Handler handler)
        : m_event(event)
        , m_id(event.attach(std::move(handler)))
    {
    }
    ~ScopedHandler() { m_event.detach(m_id); }
    ScopedHandler(const ScopedHandler &) = delete;
    ScopedHandler &operator=(const ScopedHandler &) = delete;

private:
    Event<Args...> &m_event;
    typename Event<Args...>::Id m_id;
};
