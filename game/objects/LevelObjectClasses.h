// The classes that level text may create by name. A level line names a
// class, and levels come from other players: only the network classes that
// are registered here as level objects are ever constructed for a line, so
// a line naming a connection, an event or any other class creates nothing.
//
// Every class whose objects a level line may create registers its record
// once, in its source file, right after its network class:
//     TNL_IMPLEMENT_NETOBJECT(PolyWall);
//     VYN_LEVEL_OBJECT_CLASS(PolyWall);
// Registration runs during static initialisation; lookups run on the main
// thread afterwards.
#pragma once

#include "tnl/tnlNetBase.h"

namespace Vyn
{

class LevelObjectClasses
{
  public:
    // Adds the record of a ghosted object class; records of other kinds are
    // refused. The result only serves the static registration.
    static bool add(TNL::NetClassRep *classRep);
    // The record registered under exactly this name, or null.
    static TNL::NetClassRep *find(const char *className);
};

} // namespace Vyn

#define VYN_LEVEL_OBJECT_CLASS(className)                                                                    \
    [[maybe_unused]] static const bool className##IsLevelObjectClass =                                       \
        ::Vyn::LevelObjectClasses::add(&className::sNetClassRep)
