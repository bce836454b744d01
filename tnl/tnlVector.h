// Bounds-checked dynamic array. Elements are contiguous and in order; every
// indexed access is checked, so a bad index ends in a fatal assertion instead
// of reading past the end. Sizes and indices are S32 so game loops can count
// with plain signed integers.
#pragma once

#include "tnl/tnlAssert.h"
#include "tnl/tnlTypes.h"

#include <utility>
#include <vector>

namespace TNL
{

template <class T> class Vector
{
    using Storage = std::vector<T>;

public:
    using iterator = typename Storage::iterator;
    using const_iterator = typename Storage::const_iterator;
    using reference = typename Storage::reference;
    using const_reference = typename Storage::const_reference;

    Vector() = default;

    // Empty, with room for capacity elements reserved.
    explicit Vector(S32 capacity) { reserve(capacity); }

    Vector(const Vector &) = default;
    Vector(Vector &&) noexcept = default;
    Vector &operator=(const Vector &) = default;
    Vector &operator=(Vector &&) noexcept = default;
    ~Vector() = default;

    S32 size() const { return S32(mElements.size()); }
    bool empty() const { return mElements.empty(); }
    S32 capacity() const { return S32(mElements.capacity()); }

    void reserve(S32 capacity)
    {
        if (capacity > 0)
            mElements.reserve(size_t(capacity));
    }

    // Grows with default elements or drops elements from the end.
    void resize(S32 newSize) { mElements.resize(newSize > 0 ? size_t(newSize) : 0); }

    void clear() { mElements.clear(); }

    void push_back(const T &value) { mElements.push_back(value); }
    void push_back(T &&value) { mElements.push_back(std::move(value)); }

    void pop_back()
    {
        checkNotEmpty();
        mElements.pop_back();
    }

    reference operator[](S32 index)
    {
        checkIndex(index);
        return mElements[size_t(index)];
    }
    const_reference operator[](S32 index) const
    {
        checkIndex(index);
        return mElements[size_t(index)];
    }

    reference first()
    {
        checkNotEmpty();
        return mElements.front();
    }
    const_reference first() const
    {
        checkNotEmpty();
        return mElements.front();
    }
    reference last()
    {
        checkNotEmpty();
        return mElements.back();
    }
    const_reference last() const
    {
        checkNotEmpty();
        return mElements.back();
    }

    // Removes the element at index; later elements shift down, order kept.
    void erase(S32 index)
    {
        checkIndex(index);
        mElements.erase(mElements.begin() + index);
    }

    // Removes the first element, order kept.
    void pop_front()
    {
        checkNotEmpty();
        mElements.erase(mElements.begin());
    }

    // Inserts a default element at index (0..size); later elements shift up.
    void insert(S32 index) { insert(index, T()); }
    void insert(S32 index, const T &value)
    {
        TNLAssert(index >= 0 && index <= size(), "index out of range");
        mElements.insert(mElements.begin() + index, value);
    }

    // Raw element array (null or dangling when empty).
    T *address() { return mElements.data(); }
    const T *address() const { return mElements.data(); }

    iterator begin() { return mElements.begin(); }
    iterator end() { return mElements.end(); }
    const_iterator begin() const { return mElements.begin(); }
    const_iterator end() const { return mElements.end(); }

private:
    void checkIndex(S32 index) const { TNLAssert(index >= 0 && index < size(), "index out of range"); }
    void checkNotEmpty() const { TNLAssert(!mElements.empty(), "Vector is empty"); }

    Storage mElements;
};

} // namespace TNL
