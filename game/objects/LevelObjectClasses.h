// The classes that level text may create by name. A level line names a
// class, and levels come from other players: only the network classes that
// are registered here as level objects are ever constructed for a line, so
// a line naming a connection, an event or any other class creates nothing.
//
// Every class whose objects a level line may create registers its record
// once, in its source file, right after its network class:
//     TNL_IMPLEMENT_NETOBJECT(PolyWall);
//     VYN_LEVEL_OBJECT_CLASS(PolyWall);
// A level object that is never ghosted (a ship spawn) registers by name only:
//     TNL_IMPLEMENT_CLASS(Spawn);
//     VYN_NAME_ONLY_LEVEL_OBJECT_CLASS(Spawn);
// Connections register by name only too, so such a record is taken only
// from a class the compiler knows to be a game object.
// Registration runs during static initialisation; lookups run on the main
// thread afterwards.
#pragma once

#include "tnl/tnlNetBase.h"

#include <type_traits>

namespace Vyn
{

class VtObject;

class LevelObjectClasses
{
  public:
    // Adds the record of a ghosted object class; records of other kinds are
    // refused. The result only serves the static registration.
    static bool add(TNL::NetClassRep *classRep);
    // Adds the name-only record of a game-object class (see
    // VYN_NAME_ONLY_LEVEL_OBJECT_CLASS); records of other kinds are refused.
    static bool addNameOnly(TNL::NetClassRep *classRep);
    // The record registered under exactly this name, or null.
    static TNL::NetClassRep *find(const char *className);
};

} // namespace Vyn

#define VYN_LEVEL_OBJECT_CLASS(className)                                                                    \
    [[maybe_unused]] static const bool className##IsLevelObjectClass =                                       \
        ::Vyn::LevelObjectClasses::add(&className::sNetClassRep)

#define VYN_NAME_ONLY_LEVEL_OBJECT_CLASS(className)                                                          \
    static_assert(std::is_base_of_v<::Vyn::VtObject, className>, "level objects are game objects");          \
    [[maybe_unused]] static const bool className##IsLevelObjectClass =                                       \
        ::Vyn::LevelObjectClasses::addNameOnly(&className::sNetClassRep)
