#pragma once

#include <QtGlobal>
#include <algorithm>
#include <cstdlib>
#include <limits>
#include <new>
#include <type_traits>
#include <utility>

// A growable array of trivially copyable values in one block that grows by an eighth through realloc: a large
// block is moved by remapping its pages rather than copied, so the array keeps little spare room. New values
// are T().
template <typename T> class PodArray {
    static_assert(std::is_trivially_copyable_v<T>);

public:
    PodArray() = default;
    PodArray(const PodArray &) = delete;
    PodArray &operator=(const PodArray &) = delete;
    PodArray(PodArray &&other) noexcept { swap(other); }
    PodArray &operator=(PodArray &&other) noexcept
    {
        PodArray(std::move(other)).swap(*this);
        return *this;
    }
    ~PodArray() { std::free(m_data); }

    size_t size() const { return m_size; }
    T &operator[](size_t i) { return m_data[i]; }
    const T &operator[](size_t i) const { return m_data[i]; }

    void resize(size_t n)
    {
        if (n > m_capacity)
            reallocate(m_size == 0 ? n : std::max(n, m_capacity + m_capacity / 8 + 16));
        std::fill(m_data + std::min(m_size, n), m_data + n, T());
        m_size = n;
    }
    // Frees the block.
    void clear() { PodArray().swap(*this); }
    void swap(PodArray &other) noexcept
    {
        std::swap(m_data, other.m_data);
        std::swap(m_size, other.m_size);
        std::swap(m_capacity, other.m_capacity);
    }

private:
    void reallocate(size_t capacity)
    {
        if (capacity > std::numeric_limits<size_t>::max() / sizeof(T))
            throw std::bad_alloc();
        void *p = std::realloc(m_data, capacity * sizeof(T));
        if (!p)
            throw std::bad_alloc();
        m_data = static_cast<T *>(p);
        m_capacity = capacity;
    }

    T *m_data = nullptr;
    size_t m_size = 0;
    size_t m_capacity = 0;
};

// Integer keys by position: 32-bit while every value fits, 64-bit from the first that does not. The smallest
// 64-bit integer is kept as the smallest 32-bit one, which no other value takes in the narrow form.
class KeyColumn {
public:
    explicit KeyColumn(bool wide = false)
        : m_wide(wide)
    {
    }
    qint64 operator[](size_t i) const
    {
        if (m_wide)
            return m_wideKeys[i];
        const qint32 v = m_narrow[i];
        return v == narrowLeast ? std::numeric_limits<qint64>::min() : v;
    }
    void set(size_t i, qint64 v)
    {
        if (m_wide) {
            m_wideKeys[i] = v;
        } else if (v == std::numeric_limits<qint64>::min()) {
            m_narrow[i] = narrowLeast;
        } else if (v > narrowLeast && v <= std::numeric_limits<qint32>::max()) {
            m_narrow[i] = qint32(v);
        } else {
            widen();
            m_wideKeys[i] = v;
        }
    }
    void resize(size_t n) { m_wide ? m_wideKeys.resize(n) : m_narrow.resize(n); }

private:
    static constexpr qint32 narrowLeast = std::numeric_limits<qint32>::min();
    void widen()
    {
        m_wideKeys.resize(m_narrow.size());
        for (size_t i = 0; i < m_narrow.size(); ++i)
            m_wideKeys[i] = (*this)[i];
        m_narrow.clear();
        m_wide = true;
    }

    bool m_wide;
    PodArray<qint32> m_narrow;
    PodArray<qint64> m_wideKeys;
};
