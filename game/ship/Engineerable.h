// What every object an engineer can build carries (turrets, force-field
// projectors, teleporters): whether a player built it, and the resource item
// spent on it. While held here the resource item is out of every database;
// it comes back when the object is destroyed.
//
// Ownership: the held resource item belongs to this object until it is
// released (the destructor deletes one that is still held, so it never
// outlives the game unseen). Main thread only.
#pragma once

#include "core/Point.h"
#include "game/objects/MoveObject.h"
#include "tnl/tnlObject.h"

namespace Vyn
{

class GridDatabase;

class Engineerable
{
  public:
    virtual ~Engineerable();

    // Stores the object's database extent from its body.
    virtual void refreshExtent() = 0;
    // Once, right after a player built the object.
    virtual void onEngineerBuilt() = 0;

    virtual void setEngineered(bool engineered) { mEngineered = engineered; }
    bool isEngineered() const { return mEngineered; }

    // Keeps the item and takes it out of its database without deleting it.
    void setResource(MoveObject *resource);
    MoveObject *getResource() const { return mResource; }
    // Puts a held item back into the database at position, at rest with
    // angle 0 on every move state; nothing when none is held.
    void releaseResource(const Point &position, GridDatabase *database);

    // The Lua methods "getEngineered" and "setEngineered" of the classes
    // that carry this: the flag, and setting it from a boolean checked
    // against the class's profile (answering the flag kept).
    S32 pushEngineeredResult(lua_State *L) const;
    S32 setEngineeredFromLua(lua_State *L, const LuaFunctionProfile *profiles, const char *className);

  protected:
    bool mEngineered = false;
    TNL::SafePtr<MoveObject> mResource;
};

} // namespace Vyn
