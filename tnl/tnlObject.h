// Ownership vocabulary of the library: an intrusive reference count, strong
// pointers that keep an object alive, and weak pointers that read null once
// the object is gone. None of this is thread-safe: objects are shared only on
// the main thread.
#pragma once

#include "tnl/tnlAssert.h"
#include "tnl/tnlTypes.h"

namespace TNL
{

class NetClassRep;

// The reference-count half of every Object. A copy starts with count 0: the
// count belongs to the instance, not to its value.
class RefPtrData
{
public:
    RefPtrData() = default;
    RefPtrData(const RefPtrData &) {}
    RefPtrData &operator=(const RefPtrData &) { return *this; }

    // Ends in a fatal assertion when references are still held.
    virtual ~RefPtrData();

    // Runs when the last strong reference goes; frees the object.
    virtual void deleteSelf();

    void incRef() { mRefCount++; }

    // Count minus one; at 0 the object deletes itself.
    void decRef();

    S32 getRefCount() const { return mRefCount; }

private:
    S32 mRefCount = 0;
};

class SafePtrBase;

// The weak-pointer half of every Object: the head of the list of SafePtrs
// watching it. A copy starts with no watchers.
class SafePtrData
{
public:
    SafePtrData() = default;
    SafePtrData(const SafePtrData &) {}
    SafePtrData &operator=(const SafePtrData &) { return *this; }

    // Clears every watcher (target, previous and next become null).
    virtual ~SafePtrData();

private:
    friend class SafePtrBase;
    SafePtrBase *mFirstWatcher = nullptr; // most recently attached
};

// Base of the library's objects. Destruction clears the watchers first, then
// checks the reference count. An object never handed to a RefPtr is deleted
// by its creator; one with references must not be deleted directly.
class Object : public RefPtrData, public SafePtrData
{
public:
    ~Object() override = default;

    void deleteSelf() override;

    // The object's network class record; null for unregistered classes.
    virtual NetClassRep *getNetClassRep() const { return nullptr; }
};

// Strong pointer: holds one reference on a non-null target.
template <class T> class RefPtr
{
public:
    RefPtr() = default;
    RefPtr(T *object) : mObject(object) { take(mObject); }
    RefPtr(const RefPtr &other) : mObject(other.mObject) { take(mObject); }
    template <class U> RefPtr(const RefPtr<U> &other) : mObject(other.getPointer()) { take(mObject); }
    ~RefPtr() { drop(mObject); }

    // Takes the new reference before releasing the old, so self-assignment is safe.
    RefPtr &operator=(T *object)
    {
        take(object);
        drop(mObject);
        mObject = object;
        return *this;
    }
    RefPtr &operator=(const RefPtr &other) { return *this = other.mObject; }

    T *getPointer() const { return mObject; }
    T *operator->() const { return mObject; }
    T &operator*() const { return *mObject; }
    operator T *() const { return mObject; }
    bool isNull() const { return mObject == nullptr; }

private:
    static void take(T *object)
    {
        if (object)
            static_cast<RefPtrData *>(object)->incRef();
    }
    static void drop(T *object)
    {
        if (object)
            static_cast<RefPtrData *>(object)->decRef();
    }

    T *mObject = nullptr;
};

// List node shared by all SafePtr types, so one object's watcher list can
// hold pointers of different target types.
class SafePtrBase
{
public:
    SafePtrBase(const SafePtrBase &) = delete;
    SafePtrBase &operator=(const SafePtrBase &) = delete;

protected:
    SafePtrBase() = default;
    ~SafePtrBase() { detach(); }

    // Detaches from the old target, then attaches at the head of the new one's list.
    void watch(SafePtrData *target);
    SafePtrData *getTarget() const { return mTarget; }

private:
    friend class SafePtrData;
    void detach();

    SafePtrData *mTarget = nullptr;
    SafePtrBase *mPrevWatcher = nullptr; // attached after this one; null at the head
    SafePtrBase *mNextWatcher = nullptr; // attached before this one
};

// Weak pointer: reads the target while it lives and null after it is destroyed.
template <class T> class SafePtr : public SafePtrBase
{
public:
    SafePtr() = default;
    SafePtr(T *object) { watch(toData(object)); }
    SafePtr(const SafePtr &other) : SafePtrBase() { watch(other.getTarget()); }

    SafePtr &operator=(T *object)
    {
        watch(toData(object));
        return *this;
    }
    SafePtr &operator=(const SafePtr &other)
    {
        if (this != &other)
            watch(other.getTarget());
        return *this;
    }

    T *getPointer() const { return toObject(getTarget()); }
    T *operator->() const { return getPointer(); }
    T &operator*() const { return *getPointer(); }
    operator T *() const { return getPointer(); }
    bool isNull() const { return getTarget() == nullptr; }

private:
    static SafePtrData *toData(T *object) { return object ? static_cast<SafePtrData *>(object) : nullptr; }

    // The SafePtrData part need not sit at the start of the object: convert
    // through Object so the compiler applies the base offset.
    static T *toObject(SafePtrData *data)
    {
        return data ? static_cast<T *>(static_cast<Object *>(data)) : nullptr;
    }
};

} // namespace TNL
