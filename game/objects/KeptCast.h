// A dynamic_cast whose result is kept for the object last cast, while that
// object lives. For code that casts the same object over and over (the
// connection of every point a packet writes, the scope object of every
// ghost): a dynamic_cast walks the class tree and compares type names on
// each call, a kept one compares one pointer.
//
// The object must not be cast while it is being destroyed (its kept result
// may then name a part already gone). Main thread only, as the library's
// objects are.
#pragma once

#include "tnl/tnlObject.h"

namespace Vyn
{

template <class To, class From> class KeptCast
{
  public:
    // dynamic_cast<To *>(object); null for null.
    To *operator()(From *object)
    {
        if (!object) return nullptr;
        // The safe pointer turns null when the object goes, so a new object
        // at the same address is cast anew.
        if (object != mObject.getPointer())
        {
            mObject = object;
            mResult = dynamic_cast<To *>(object);
        }
        return mResult;
    }

  private:
    TNL::SafePtr<From> mObject;
    To *mResult = nullptr;
};

} // namespace Vyn
