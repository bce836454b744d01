#include "game/objects/PolyWall.h"

#include "game/objects/LevelObjectClasses.h"
#include "game/objects/WallRec.h"
#include "game/objects/WallSegmentManager.h"
#include "tnl/tnlLog.h"

#include <strings.h>

namespace Vyn
{

TNL_IMPLEMENT_NETOBJECT(PolyWall);
VYN_LEVEL_OBJECT_CLASS(PolyWall);

PolyWall::PolyWall()
{
    setObjectTypeNumber(TypeNumber::PolyWall);
}

void PolyWall::onGeomChanged()
{
    if (WallSegmentManager *manager = WallSegmentManager::of(getDatabase()))
        manager->onWallGeomChanged(getDatabase(), this, isSelected(), getSerialNumber());
    onPointsChanged();
    GeomObject::onGeomChanged();
    updateExtentInDatabase();
}

void PolyWall::addToGame(ObjectHost *game, GridDatabase *database)
{
    addWallToGame(*this, game, database);
}

void PolyWall::onAddedToGame(ObjectHost *game)
{
    VtObject::onAddedToGame(game);
    mAlreadyAdded = true;
}

bool PolyWall::processArguments(S32 argc, const char **argv, ObjectHost *game)
{
    if (argc < MinPolyWallWords) return false;

    S32 firstCoord = 1;
    if (strcasecmp(argv[0], "BarrierMakerS") == 0)
    {
        TNL::logTyped(LogLevelError, "BarrierMakerS has been deprecated.  Please use PolyWall instead.");
        firstCoord = 2;
    }
    readGeom(argc, argv, firstCoord, game->getLegacyGridSize());
    updateExtentInDatabase();
    return true;
}

std::string PolyWall::toLevelCode() const
{
    return appendId(getNetClassRep()->getClassName()) + " " + geomToLevelCode();
}

} // namespace Vyn
