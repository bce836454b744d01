// The registry of network classes: every class that can be created from the
// network (ghosted objects, events, remote procedure calls) or by name
// registers one static NetClassRep record. initialize sorts each group's
// classes of each type by version, then name, and numbers them, so a class
// travels as a small id whose width follows from the class count. Both ends
// number the same class lists the same way. Main thread only.
#pragma once

#include "tnl/tnlMath.h"
#include "tnl/tnlObject.h"
#include "tnl/tnlTypes.h"

#include <string>
#include <type_traits>

namespace TNL
{

// Class groups: the sets of classes that one kind of connection exchanges.
enum NetClassGroup : U32
{
    NetClassGroupGame = 0, // game connections
    NetClassGroupCommunity = 1,
    NetClassGroupMaster = 2, // the master-server connection
    NetClassGroupUnused = 3,
    NetClassGroupCount = 4,
    NetClassGroupInvalid = NetClassGroupCount, // "no group", a connection's default
};

enum NetClassMask : U32
{
    NetClassGroupGameMask = BIT(NetClassGroupGame),
    NetClassGroupCommunityMask = BIT(NetClassGroupCommunity),
    NetClassGroupMasterMask = BIT(NetClassGroupMaster),
    NetClassGroupUnusedMask = BIT(NetClassGroupUnused),
    NetClassGroupAllMask = BIT(NetClassGroupCount) - 1,
};

enum NetClassType : S32
{
    NetClassTypeNone = -1,  // created by name only (connections), never numbered
    NetClassTypeObject = 0, // ghosted NetObjects
    NetClassTypeData = 1,
    NetClassTypeEvent = 2, // NetEvents, every remote procedure call among them
    NetClassTypeCount = 3,
};

// Bits of a class id for a table of classCount classes: ceilLog2(count + 1),
// so 1 class takes 1 bit, 2 or 3 take 2, 36 take 6, 121 take 7; none take 0.
constexpr U32 netClassIdBitCount(U32 classCount)
{
    return ceilLog2(classCount + 1);
}

class NetClassRep
{
  public:
    // Runs during static initialisation: copies the name and links the record
    // at the head of the registration list. Records live until exit.
    NetClassRep(const char *className, U32 groupMask, NetClassType classType, S32 classVersion);
    virtual ~NetClassRep() = default;
    NetClassRep(const NetClassRep &) = delete;
    NetClassRep &operator=(const NetClassRep &) = delete;

    // A new object of the class (owned by the caller), or null for a class
    // that cannot be made with its plain constructor.
    virtual Object *create() const = 0;

    const char *getClassName() const { return mClassName.c_str(); }
    U32 getClassGroupMask() const { return mGroupMask; }
    NetClassType getClassType() const { return mClassType; }
    S32 getClassVersion() const { return mClassVersion; }
    bool isInGroup(U32 group) const { return group < NetClassGroupCount && (mGroupMask & BIT(group)) != 0; }
    // The id in a group after initialize; 0 for a group the class is not in.
    S32 getClassId(U32 group) const { return group < NetClassGroupCount ? mClassId[group] : 0; }

    // Update-size statistics, summed by the ghosting layer for logBitUsage.
    void addInitialUpdate(U32 bits);
    void addPartialUpdate(U32 bits);
    U32 getInitialUpdateCount() const { return mInitialUpdateCount; }
    U32 getInitialUpdateBits() const { return mInitialUpdateBits; }
    U32 getPartialUpdateCount() const { return mPartialUpdateCount; }
    U32 getPartialUpdateBits() const { return mPartialUpdateBits; }

    // Numbers every registered class and logs the class tables (LogNetBase).
    // Only the first call does anything; classes registered later get no id.
    static void initialize();
    static bool isInitialized() { return sInitialized; }

    // The first registered class whose name equals name byte for byte makes a
    // new object; an unknown name gives null. Calling it before initialize is
    // a fatal assertion.
    static Object *createByName(const char *name);

    // The class with that id makes a new object. Before initialize, or with an
    // id at or beyond the count, a fatal assertion: callers validate ids read
    // from the wire first (BitStream::readClassId does).
    static Object *createById(U32 group, U32 type, U32 id);

    // Size and id width of a group's class table of one type; 0 for a group
    // or type out of range, and before initialize.
    static U32 getNetClassCount(U32 group, U32 type);
    static U32 getNetClassBitSize(U32 group, U32 type);
    // Whether the first count classes of a group's table of one type end at
    // a change of class version, so a peer knowing only those numbers them
    // alike: true for the whole table, false for 0 or more than the table.
    static bool isVersionBorderCount(U32 group, U32 type, U32 count);

    // Logs the update statistics of every class (LogNetBase).
    static void logBitUsage();

    static const char *getGroupName(U32 group);
    static const char *getTypeName(U32 type);

  private:
    static void buildClassTable(U32 group, U32 type);

    U32 mGroupMask;
    NetClassType mClassType;
    S32 mClassVersion;
    S32 mClassId[NetClassGroupCount] = {};
    std::string mClassName;
    U32 mInitialUpdateBits = 0;
    U32 mPartialUpdateBits = 0;
    U32 mInitialUpdateCount = 0;
    U32 mPartialUpdateCount = 0;
    NetClassRep *mNextClass;

    static inline NetClassRep *sClassList = nullptr; // most recently registered first
    static inline bool sInitialized = false;
};

// The record of class T, created with T's plain constructor.
template <class T> class NetClassRepInstance : public NetClassRep
{
  public:
    NetClassRepInstance(const char *className, U32 groupMask, NetClassType classType, S32 classVersion)
        : NetClassRep(className, groupMask, classType, classVersion)
    {
    }

    Object *create() const override
    {
        if constexpr (std::is_abstract_v<T> || !std::is_default_constructible_v<T>)
            return nullptr;
        else
            return new T;
    }
};

} // namespace TNL

// In the class body: declares the class's record and its getNetClassRep.
// Leaves the following members public.
#define TNL_DECLARE_CLASS(className)                                                                         \
  public:                                                                                                    \
    static ::TNL::NetClassRepInstance<className> sNetClassRep;                                               \
    ::TNL::NetClassRep *getNetClassRep() const override

// In one source file, in the class's namespace: registers the class under its
// own name with a group mask, type and version.
#define TNL_IMPLEMENT_NETCLASS(className, groupMask, classType, classVersion)                                \
    ::TNL::NetClassRepInstance<className> className::sNetClassRep(#className, groupMask, classType,          \
                                                                  classVersion);                             \
    ::TNL::NetClassRep *className::getNetClassRep() const                                                    \
    {                                                                                                        \
        return &className::sNetClassRep;                                                                     \
    }

// A class created by name only (connections): no group, no id.
#define TNL_IMPLEMENT_CLASS(className) TNL_IMPLEMENT_NETCLASS(className, 0, ::TNL::NetClassTypeNone, 0)

// A ghosted object class of the game group, version 0.
#define TNL_IMPLEMENT_NETOBJECT(className)                                                                   \
    TNL_IMPLEMENT_NETCLASS(className, ::TNL::NetClassGroupGameMask, ::TNL::NetClassTypeObject, 0)

// An event class of the groups in groupMask.
#define TNL_IMPLEMENT_NETEVENT(className, groupMask, classVersion)                                           \
    TNL_IMPLEMENT_NETCLASS(className, groupMask, ::TNL::NetClassTypeEvent, classVersion)
