// The walled arena of the shots with two teams, for turrets, force fields
// and their deployment: items go on the room's floor, whose inner face lies
// at y = -RoomInnerFace and faces up.
#pragma once

#include "ProjectileArena.h"

#include "game/ship/ForceFieldProjector.h"
#include "game/ship/Turret.h"

#include <algorithm>

namespace Vyn
{

class EngineeredArena : public ProjectileArena
{
  protected:
    static inline const Point FloorNormal{0, 1};

    void SetUp() override
    {
        game.addTeamLine("Blue");
        game.addTeamLine("Red", "1", "0", "0");
        ProjectileArena::SetUp();
    }

    // The mount point one unit above the floor at x.
    static Point onFloor(F32 x) { return Point(x, -RoomInnerFace + 1); }

    // Server ticks of at most StepMs until ms have passed.
    void stepFor(U32 ms)
    {
        while (ms > 0)
        {
            const U32 dt = std::min(ms, StepMs);
            step(dt);
            ms -= dt;
        }
    }
};

} // namespace Vyn
