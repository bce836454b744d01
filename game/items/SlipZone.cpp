/*
 * Turns a level line into a polygon with a slip factor, writes it back, and carries both to the
 * clients. processArguments() tells the factor from the points by the parity of the word count,
 * while writeUpdate() and readUpdate() must agree on order and width. Drawing needs just the
 * polygon.
 */
#include "game/items/SlipZone.h"

#include "core/StringUtils.h"
#include "game/items/Zone.h"
#include "game/objects/LevelObjectClasses.h"
#include "game/objects/ObjType.h"
#include "media/render/ZoneRenderers.h"
#include "tnl/tnlBitStream.h"

#include <bit>

namespace Vyn
{

TNL_IMPLEMENT_NETOBJECT(SlipZone);
VYN_LEVEL_OBJECT_CLASS(SlipZone);

SlipZone::SlipZone()
{
    setTeam(0);
    mNetFlags |= Ghostable;
    setObjectTypeNumber(TypeNumber::SlipZone);
}

void SlipZone::onAddedToGame(ObjectHost *game)
{
    PolygonObject::onAddedToGame(game);
    if (!isGhost()) setScopeAlways();
}

bool SlipZone::processArguments(S32 argc, const char **argv, ObjectHost *game)
{
    if (argc <= 0) return false;
    const Vector<const char *> kept = Zone::keepNumberWords(argc, argv);
    if (kept.size() < MinPolygonWords) return false;

    // Seven numbers such as 0.2 0 0 9 0 9 9 start with the factor, and the points begin at index
    // 1; six numbers are three points, and the factor stays as it was.
    const bool hasFactor = kept.size() % 2 == 1;
    if (hasFactor) mSlipFactor = Vyn::stof(kept[0]);
    // Reading the points also files the new extent in the database.
    readGeom(kept.size(), kept.address(), hasFactor ? 1 : 0, game ? game->getLegacyGridSize() : 1.0f);
    return true;
}

std::string SlipZone::toLevelCode() const
{
    return appendId(getNetClassRep()->getClassName()) + " " + ftos(mSlipFactor, FactorDecimals) + " " +
           geomToLevelCode();
}

U32 SlipZone::writeUpdate(TNL::GhostConnection *connection, U32 updateMask, TNL::BitStream *stream)
{
    packGeom(connection, stream);
    // The raw bits cross the wire, so the client gets exactly the server's factor, with no
    // rounding.
    stream->writeInt(std::bit_cast<U32>(mSlipFactor), 32);
    return 0;
}

void SlipZone::readUpdate(TNL::GhostConnection *connection, TNL::BitStream *stream)
{
    unpackGeom(connection, stream);
    mSlipFactor = std::bit_cast<F32>(stream->readInt(32));
}

void SlipZone::render()
{
    renderSlipZone(*getOutline(), *getFill(), getCentroid());
}

void SlipZone::renderEditor(F32 scale, bool snappingToWallCorners)
{
    render();
    PolygonObject::renderEditor(scale, snappingToWallCorners);
}

} // namespace Vyn
