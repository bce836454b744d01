/*
 * Builds and serves the tables that give network classes their ids. Each NetClassRep links itself
 * into one list during static initialisation; initialize then makes a sorted table per pair of
 * group and type, where a class's index is its id. Creation by id, the count and width queries and
 * the class-id functions of BitStream read those tables, so they depend on initialize having run.
 * Creation by name and the usage statistics walk the list instead and so also cover classes
 * without an id.
 */
#include "tnl/tnlNetBase.h"

#include "tnl/tnlAssert.h"
#include "tnl/tnlBitStream.h"
#include "tnl/tnlLog.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace TNL
{

namespace
{

struct ClassTable
{
    std::vector<NetClassRep *> classes; // in id order
    U32 bitSize = 0;
};

// Constant-initialised, so records registering during static initialisation
// never see it half-built.
ClassTable gClassTables[NetClassGroupCount][NetClassTypeCount];

const char *const GroupNames[NetClassGroupCount] = {"Game Group", "Community Group", "Master Group",
                                                    "Unused Group"};
const char *const TypeNames[NetClassTypeCount] = {"Object Type", "Data Type", "Event Type"};

// Null for a group or type out of range, NetClassGroupInvalid among them, so the size queries can
// answer 0 for a connection without a group.
const ClassTable *findTable(U32 group, U32 type)
{
    if (group >= NetClassGroupCount || type >= NetClassTypeCount) return nullptr;
    return &gClassTables[group][type];
}

// Version first, so classes of a newer version sort after every class an
// older peer knows; then name, bytes compared unsigned (strcmp does).
bool comesBefore(const NetClassRep *a, const NetClassRep *b)
{
    if (a->getClassVersion() != b->getClassVersion()) return a->getClassVersion() < b->getClassVersion();
    return std::strcmp(a->getClassName(), b->getClassName()) < 0;
}

} // namespace

NetClassRep::NetClassRep(const char *className, U32 groupMask, NetClassType classType, S32 classVersion)
    : mGroupMask(groupMask), mClassType(classType), mClassVersion(classVersion), mClassName(className),
      mNextClass(sClassList)
{
    sClassList = this;
}

void NetClassRep::addInitialUpdate(U32 bits)
{
    mInitialUpdateCount++;
    mInitialUpdateBits += bits;
}

void NetClassRep::addPartialUpdate(U32 bits)
{
    mPartialUpdateCount++;
    mPartialUpdateBits += bits;
}

const char *NetClassRep::getGroupName(U32 group)
{
    return group < NetClassGroupCount ? GroupNames[group] : "Invalid Group";
}

const char *NetClassRep::getTypeName(U32 type)
{
    return type < NetClassTypeCount ? TypeNames[type] : "Invalid Type";
}

void NetClassRep::buildClassTable(U32 group, U32 type)
{
    std::vector<NetClassRep *> classes;
    for (NetClassRep *rep = sClassList; rep; rep = rep->mNextClass)
        if (rep->mClassType == NetClassType(type) && rep->isInGroup(group)) classes.push_back(rep);
    // The table keeps no classes and a width of 0, so reading an id of this kind takes no bits and
    // is refused.
    if (classes.empty()) return;

    // The list follows the order of static construction, which can differ between programs;
    // sorting makes the ids independent of it. With B and C at version 0 and A at version 1, the
    // ids are B 0, C 1, A 2.
    std::sort(classes.begin(), classes.end(), comesBefore);

    logTyped(LogNetBase, "Class Group: %d (%s) Class Type: %d (%s)  Count: %d", S32(group),
             getGroupName(group), S32(type), getTypeName(type), S32(classes.size()));
    for (U32 i = 0; i < classes.size(); i++)
    {
        logTyped(LogNetBase, "\tClass %d: %s", S32(i + 1), classes[i]->getClassName());
        // Kept per group, since a class in two groups can have a different position in each table.
        // The log line above counts from 1, the id from 0.
        classes[i]->mClassId[group] = S32(i);
    }

    ClassTable &table = gClassTables[group][type];
    // Must come before the move below, which takes the contents of classes away.
    table.bitSize = netClassIdBitCount(U32(classes.size()));
    table.classes = std::move(classes);
}

void NetClassRep::initialize()
{
    if (sInitialized) return;
    for (U32 group = 0; group < NetClassGroupCount; group++)
        for (U32 type = 0; type < NetClassTypeCount; type++)
            buildClassTable(group, type);
    sInitialized = true;
}

Object *NetClassRep::createByName(const char *name)
{
    TNLAssert(sInitialized, "creating an object before NetClassRep::initialize.");
    if (!name) return nullptr;
    // The newest record comes first, so of two classes with the same name the one registered later
    // is made.
    for (NetClassRep *rep = sClassList; rep; rep = rep->mNextClass)
        if (rep->mClassName == name) return rep->create();
    return nullptr;
}

Object *NetClassRep::createById(U32 group, U32 type, U32 id)
{
    TNLAssert(sInitialized, "creating an object before NetClassRep::initialize.");
    // Also catches a bad group or type: the count is then 0, and no id is below that.
    TNLAssert(id < getNetClassCount(group, type), "Class id out of range.");
    NetClassRep *rep = gClassTables[group][type].classes[id];
    TNLAssert(rep != nullptr, "No class with declared id type.");
    return rep->create();
}

U32 NetClassRep::getNetClassCount(U32 group, U32 type)
{
    const ClassTable *table = findTable(group, type);
    return table ? U32(table->classes.size()) : 0;
}

U32 NetClassRep::getNetClassBitSize(U32 group, U32 type)
{
    const ClassTable *table = findTable(group, type);
    return table ? table->bitSize : 0;
}

bool NetClassRep::isVersionBorderCount(U32 group, U32 type, U32 count)
{
    U32 total = getNetClassCount(group, type);
    // Tested first, because the whole table has no following class to compare with.
    if (count == total) return true;
    if (count == 0 || count > total) return false;
    const std::vector<NetClassRep *> &classes = gClassTables[group][type].classes;
    // Index count is the first class left out. With versions 0, 0, 1 a count of 2 ends at a border
    // and a count of 1 does not.
    return classes[count]->getClassVersion() != classes[count - 1]->getClassVersion();
}

void NetClassRep::logBitUsage()
{
    logTyped(LogNetBase, "Net Class Bit Usage (i.e. how much data did we transmit?):");
    bool logged = false;
    for (NetClassRep *rep = sClassList; rep; rep = rep->mNextClass)
    {
        // Skipping a class without updates also keeps the average from dividing by zero.
        if (rep->mInitialUpdateCount)
        {
            logTyped(LogNetBase, "%s (Initialized) - Count: %d   Total: %d   Avg Size: %g",
                     rep->getClassName(), S32(rep->mInitialUpdateCount), S32(rep->mInitialUpdateBits),
                     F64(rep->mInitialUpdateBits) / F64(rep->mInitialUpdateCount));
            logged = true;
        }
        if (rep->mPartialUpdateCount)
        {
            logTyped(LogNetBase, "%s (Updated) - Count: %d   Total: %d   Avg Size: %g", rep->getClassName(),
                     S32(rep->mPartialUpdateCount), S32(rep->mPartialUpdateBits),
                     F64(rep->mPartialUpdateBits) / F64(rep->mPartialUpdateCount));
            logged = true;
        }
    }
    if (!logged) logTyped(LogNetBase, "No net class data was transmitted");
}

// The class-id forms of BitStream live here, beside the tables they read.

void BitStream::writeClassId(U32 classId, U32 classType, U32 classGroup)
{
    TNLAssert(classType < NetClassTypeCount, "Out of range class type.");
    TNLAssert(classId < NetClassRep::getNetClassCount(classGroup, classType), "Out of range class id.");
    writeInt(classId, U8(NetClassRep::getNetClassBitSize(classGroup, classType)));
}

S32 BitStream::readClassId(U32 classType, U32 classGroup)
{
    TNLAssert(classType < NetClassTypeCount, "Out of range class type.");
    // An id from the wire at or beyond the count (any id of an empty table,
    // which reads 0 bits) is refused here, never by an assertion later.
    U32 classId = readInt(U8(NetClassRep::getNetClassBitSize(classGroup, classType)));
    // The width has room for more values than there are classes: 2 classes take 2 bits, so 2 and 3
    // can arrive and give -1.
    if (classId >= NetClassRep::getNetClassCount(classGroup, classType)) return -1;
    return S32(classId);
}

} // namespace TNL
