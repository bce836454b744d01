/*
 * Keeps one list of network class records and searches it by name. Both add functions check a
 * record's class type before appending it, so find hands back only records that passed one of
 * those checks.
 */
#include "game/objects/LevelObjectClasses.h"

#include "tnl/tnlVector.h"

#include <cstring>

namespace Vyn
{

namespace
{
// Created on first use, so registrations from any translation unit's static
// initialisation find it ready.
TNL::Vector<TNL::NetClassRep *> &registeredClasses()
{
    static TNL::Vector<TNL::NetClassRep *> classes;
    return classes;
}
} // namespace

bool LevelObjectClasses::add(TNL::NetClassRep *classRep)
{
    if (!classRep || classRep->getClassType() != TNL::NetClassTypeObject) return false;
    registeredClasses().push_back(classRep);
    return true;
}

bool LevelObjectClasses::addNameOnly(TNL::NetClassRep *classRep)
{
    if (!classRep || classRep->getClassType() != TNL::NetClassTypeNone || classRep->getClassGroupMask() != 0)
        return false;
    registeredClasses().push_back(classRep);
    return true;
}

TNL::NetClassRep *LevelObjectClasses::find(const char *className)
{
    // The scan runs in registration order and the comparison is case-sensitive; if two records
    // share a name, the earlier one wins.
    for (TNL::NetClassRep *classRep : registeredClasses())
        if (std::strcmp(classRep->getClassName(), className) == 0) return classRep;
    return nullptr;
}

} // namespace Vyn
