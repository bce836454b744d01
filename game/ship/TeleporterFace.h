// What a ship asks of a teleporter whose entrance it placed and whose exit is
// still to come. The teleporter class, with the level items, implements it
// beside its object base. Main thread only.
#pragma once

namespace Vyn
{

class TeleporterFace
{
  public:
    virtual ~TeleporterFace() = default;

    // The half-built teleporter destroys itself (and leaves the game).
    virtual void onDestroyed() = 0;
};

} // namespace Vyn
