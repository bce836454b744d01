#include "game/items/Zone.h"

#include "client/media/render/ZoneRenderers.h"
#include "core/GeomUtils.h"
#include "core/StringUtils.h"
#include "game/objects/LevelObjectClasses.h"
#include "game/objects/ObjType.h"
#include "tnl/tnlBitStream.h"

namespace Vyn
{

TNL_IMPLEMENT_CLASS(Zone);
VYN_NAME_ONLY_LEVEL_OBJECT_CLASS(Zone);

namespace
{
const Color ZoneEditorColor(1, 1, 1);
} // namespace

Zone::Zone()
{
    setTeam(-1);
    setObjectTypeNumber(TypeNumber::Zone);
}

Vector<const char *> Zone::keepNumberWords(S32 argc, const char **argv)
{
    Vector<const char *> kept;
    for (S32 i = 0; i < argc && kept.size() < MaxKeptWords; i++)
        if (!startsWithAsciiLetter(argv[i])) kept.push_back(argv[i]);
    return kept;
}

bool Zone::processArguments(S32 argc, const char **argv, ObjectHost *game)
{
    if (argc <= 0) return false;
    const Vector<const char *> kept = keepNumberWords(argc, argv);
    if (kept.size() < MinPolygonWords) return false;

    // Reading the points also files the new extent in the database.
    readGeom(kept.size(), kept.address(), 0, game ? game->getLegacyGridSize() : 1.0f);
    const Rect extent = calcExtents();
    return extent.getWidth() != 0 || extent.getHeight() != 0;
}

std::string Zone::toLevelCode() const
{
    return appendId("Zone") + " " + geomToLevelCode();
}

bool Zone::containsPoint(const Point &point) const
{
    const Vector<Point> *poly = getCollisionPoly();
    return poly && polygonContainsPoint(poly->address(), poly->size(), point);
}

void Zone::renderEditor(F32 scale, bool snappingToWallCorners)
{
    renderZone(ZoneEditorColor, *getOutline(), *getFill());
    PolygonObject::renderEditor(scale, snappingToWallCorners);
}

void Zone::renderDock()
{
    renderZone(ZoneEditorColor, *getOutline(), *getFill());
}

// ---- GameZone ----

U32 GameZone::writeUpdate(TNL::GhostConnection *connection, U32 updateMask, TNL::BitStream *stream)
{
    if (stream->writeFlag(updateMask & GeomMask)) packGeom(connection, stream);
    if (hasTeam() && stream->writeFlag(updateMask & TeamMask)) writeTeam(stream);
    return 0;
}

bool GameZone::readTeamAndPolygon(S32 argc, const char **argv, ObjectHost *game)
{
    if (argc <= 0) return false;
    Vector<const char *> kept = keepNumberWords(argc, argv);
    if (kept.size() < MinPolygonWords + 1) return false;
    setTeam(Vyn::stoi(kept[0]));
    return Zone::processArguments(kept.size() - 1, kept.address() + 1, game);
}

std::string GameZone::teamAndPolygonLevelCode() const
{
    return appendId(getNetClassRep()->getClassName()) + " " + itos(getTeam()) + " " + geomToLevelCode();
}

void GameZone::readUpdate(TNL::GhostConnection *connection, TNL::BitStream *stream)
{
    if (stream->readFlag()) unpackGeom(connection, stream);
    if (hasTeam() && stream->readFlag()) readTeam(stream);
}

} // namespace Vyn
