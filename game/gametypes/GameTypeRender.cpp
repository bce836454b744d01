// The game type's face on a client's play screen: the overlay each frame,
// the team markers of the time box and the objective arrows the game types
// point with.
#include "game/gametypes/GameType.h"

#include "game/ClientGameHooks.h"
#include "game/Game.h"
#include "game/ship/Ship.h"
#include "media/render/HudRenderers.h"
#include "media/render/ItemRenderers.h"

#include <algorithm>

namespace Vyn
{

namespace
{
// The point of the target an arrow points to, seen from the ship.
Point arrowTarget(const VtObject &target, const Point &shipPos)
{
    const GeomType kind = target.getGeomType();
    if (kind == geomPoint || kind == geomSimpleLine) return target.getRenderPos();
    const Rect extent = target.getExtent();
    return Point(std::clamp(shipPos.x, extent.min.x, extent.max.x), std::clamp(shipPos.y, extent.min.y, extent.max.y));
}
} // namespace

void GameType::renderInterfaceOverlay(S32 canvasWidth, S32 canvasHeight)
{
    if (ClientGameHooks *hooks = clientHooks()) hooks->renderBasicInterfaceOverlay();
}

void GameType::renderTeamScoreMarker(S32 team, F32 x, F32 y) const
{
    renderScoreboardFlag(x, y, getTeamColor(team), teamHasFlag(team));
}

void GameType::renderObjectiveArrow(const VtObject *target, const Color &color, S32 canvasWidth, S32 canvasHeight,
                                    F32 alpha) const
{
    ClientGameHooks *hooks = clientHooks();
    const Ship *ship = mGame ? mGame->getLocalPlayerShip() : nullptr;
    if (!target || !hooks || !ship) return;
    const Point canvasPoint =
        hooks->worldToScreenPoint(arrowTarget(*target, ship->getRenderPos()), canvasWidth, canvasHeight);
    renderObjectiveArrow(canvasPoint, color, canvasWidth, canvasHeight, alpha);
}

void GameType::renderObjectiveArrow(const Point &canvasPoint, const Color &color, S32 canvasWidth,
                                    S32 canvasHeight, F32 alpha) const
{
    ClientGameHooks *hooks = clientHooks();
    if (!hooks || !mGame->getLocalPlayerShip()) return;
    Vyn::renderObjectiveArrow(canvasPoint, hooks->getCommanderZoomFraction(), color, canvasWidth, canvasHeight,
                              alpha, hooks->getObjectiveArrowHighlightAlpha());
}

void GameType::renderObjectiveArrow(const VtObject *target, S32 canvasWidth, S32 canvasHeight) const
{
    if (target) renderObjectiveArrow(target, getObjectColor(target), canvasWidth, canvasHeight, 1);
}

} // namespace Vyn
