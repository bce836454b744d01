// The test client's ship: where the ship class is known.
#include "game/ship/Ship.h"

#include "TestClient.h"

namespace Vyn
{

Ship *TestClient::getLocalPlayerShip() const
{
    return mConnection ? dynamic_cast<Ship *>(mConnection->getControlObject()) : nullptr;
}

} // namespace Vyn
