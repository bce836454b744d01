// A bounded table of records by host, for what a server remembers about an
// address across its connections (answered challenges, wrong passwords,
// refusals already logged). The port is not looked at: one host, one record.
// When the table is full, a new host takes the place of the one used longest
// ago, so a flood of forged addresses costs memory of the table's capacity at
// most. Main thread only.
#pragma once

#include "tnl/tnlAddress.h"
#include "tnl/tnlTypes.h"

#include <array>
#include <list>
#include <map>
#include <utility>

namespace TNL
{

template <class Record> class AddressTable
{
  public:
    explicit AddressTable(U32 capacity) : mCapacity(capacity > 0 ? capacity : 1) {}

    // The host's record, default-made when the host has none; it becomes
    // the most recently used.
    Record &get(const Address &address)
    {
        const Key key = keyOf(address);
        if (auto found = mIndex.find(key); found != mIndex.end())
        {
            mOrder.splice(mOrder.begin(), mOrder, found->second);
            return found->second->second;
        }
        if (mOrder.size() >= mCapacity)
        {
            mIndex.erase(mOrder.back().first);
            mOrder.pop_back();
        }
        mOrder.emplace_front(key, Record());
        mIndex[key] = mOrder.begin();
        return mOrder.front().second;
    }

    // The host's record, or null; the order of use is left alone.
    Record *find(const Address &address)
    {
        auto found = mIndex.find(keyOf(address));
        return found == mIndex.end() ? nullptr : &found->second->second;
    }

    void erase(const Address &address)
    {
        auto found = mIndex.find(keyOf(address));
        if (found == mIndex.end()) return;
        mOrder.erase(found->second);
        mIndex.erase(found);
    }

    U32 size() const { return U32(mOrder.size()); }
    U32 getCapacity() const { return mCapacity; }

  private:
    using Key = std::pair<U16, std::array<U32, AddressWordCount>>;
    using Order = std::list<std::pair<Key, Record>>;

    static Key keyOf(const Address &address)
    {
        Key key{address.transport, {}};
        for (U32 i = 0; i < AddressWordCount; i++)
            key.second[i] = address.netNum[i];
        return key;
    }

    U32 mCapacity;
    Order mOrder; // most recently used first
    std::map<Key, typename Order::iterator> mIndex;
};

} // namespace TNL
