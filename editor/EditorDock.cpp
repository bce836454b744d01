// The dock of template objects at the right edge of the editor, and pulling
// a copy of one into the level.
#include "editor/EditorModel.h"

#include "core/GeomUtils.h"
#include "game/Game.h"
#include "game/gametypes/GameType.h"
#include "game/items/CoreItem.h"
#include "game/items/FlagItem.h"
#include "game/items/GoalZone.h"
#include "game/items/LoadoutZone.h"
#include "game/items/NexusZone.h"
#include "game/items/PickupItem.h"
#include "game/items/SoccerBallItem.h"
#include "game/items/Spawn.h"
#include "game/items/SpeedZone.h"
#include "game/items/Teleporter.h"
#include "game/items/TextItem.h"
#include "game/items/Zone.h"
#include "game/objects/Asteroid.h"
#include "game/objects/PolyWall.h"
#include "game/objects/ResourceItem.h"
#include "game/objects/TestItem.h"
#include "game/ship/ForceFieldProjector.h"
#include "game/ship/Mine.h"
#include "game/ship/SpyBug.h"
#include "game/ship/Turret.h"

#include <cmath>

namespace Vyn
{

namespace
{
// On a canvas 800 wide the column's centre lies at x = 760.
constexpr F32 DockColumnInset = 40; // canvas units from the right edge to the column's centre
constexpr F32 DockPairOffset = 10;  // of the two items that share a row, left and right

// One dock slot: the column offset (-1 left, 0 centre, 1 right) and the row's y.
struct DockSlot
{
    // Multiplied by DockPairOffset, so with that centre at 760 the items of a pair lie at 750 and
    // 770.
    S32 column;
    F32 y;
};

// The slots are matched to the templates by index alone, so this table and makeDockTemplates must
// keep the same order and length. Items 9 to 14 form the three rows of pairs.
constexpr DockSlot DockSlots[EditorModel::DockItemCount] = {
    {0, 35},  {0, 70},  {0, 105}, {0, 140}, {0, 175}, {0, 210},  {0, 245},
    {0, 280}, {0, 315}, {-1, 350}, {1, 350}, {-1, 385}, {1, 385}, {-1, 420},
    {1, 420}, {0, 445}, {0, 470}, {0, 495}, {0, 530},
};

// Gives 0 if the game has no game type or one that is not a GameType, and makeDockTemplates then
// compares that 0 with its special ids like any other.
S32 gameTypeIdOf(Game &game)
{
    auto *gameType = dynamic_cast<GameType *>(game.getGameType<GameTypeFace>());
    return gameType ? gameType->getGameTypeId() : 0;
}

// The templates in dock order; two slots follow the game type.
std::vector<std::shared_ptr<VtObject>> makeDockTemplates(S32 gameTypeId)
{
    std::vector<std::shared_ptr<VtObject>> items;
    items.push_back(std::make_shared<RepairItem>());
    items.push_back(std::make_shared<Spawn>());
    items.push_back(std::make_shared<ForceFieldProjector>());
    items.push_back(std::make_shared<Turret>());
    items.push_back(std::make_shared<Teleporter>());
    items.push_back(std::make_shared<SpeedZone>());
    items.push_back(std::make_shared<TextItem>());
    // This slot holds a ball, a core or a flag by game type. Each branch adds exactly one item, so
    // the later templates keep their slots.
    if (gameTypeId == EditorModel::SoccerGameTypeId)
        items.push_back(std::make_shared<SoccerBallItem>());
    else if (gameTypeId == EditorModel::CoreGameTypeId)
        items.push_back(std::make_shared<CoreItem>());
    else
        items.push_back(std::make_shared<FlagItem>());
    items.push_back(std::make_shared<FlagSpawn>(Point(0, 0), 30));
    items.push_back(std::make_shared<Mine>());
    items.push_back(std::make_shared<SpyBug>());
    items.push_back(std::make_shared<Asteroid>());
    items.push_back(std::make_shared<AsteroidSpawn>(Point(0, 0), 30));
    items.push_back(std::make_shared<TestItem>());
    items.push_back(std::make_shared<ResourceItem>());
    items.push_back(std::make_shared<LoadoutZone>());
    if (gameTypeId == EditorModel::NexusGameTypeId)
        items.push_back(std::make_shared<NexusZone>());
    else
        items.push_back(std::make_shared<GoalZone>());
    items.push_back(std::make_shared<PolyWall>());
    items.push_back(std::make_shared<Zone>());
    return items;
}
} // namespace

VtObject *EditorModel::getHoverDockItem() const
{
    return hoverDockItem.getPointer();
}

VtObject *EditorModel::getDraggingDockItem() const
{
    return draggingDockItem.getPointer();
}

// Builds the dock anew from the current game type, so it has to run again when that type changes
// for the two dependent slots to follow.
void EditorModel::populateDock()
{
    // Both pointers refer to templates that the assignment below releases, so they are cleared
    // first.
    hoverDockItem = nullptr;
    draggingDockItem = nullptr;
    dockItems = makeDockTemplates(gameTypeIdOf(game));
    const F32 x0 = canvasWidth - DockColumnInset;
    for (size_t i = 0; i < dockItems.size(); i++)
    {
        const Point position(x0 + DockSlots[i].column * DockPairOffset, DockSlots[i].y);
        dockItems[i]->prepareForDock(&game, position, currentTeam);
    }
}

// Searches in two passes: first for an item whose position is close to the mouse, then for a
// polygon item whose outline contains it. Closeness to one item therefore wins over lying inside
// the outline of another.
void EditorModel::findHoverDockItem()
{
    hoverDockItem = nullptr;
    // Runs from the last item to the first, so where two hover boxes overlap the later item wins.
    // The condition tests i before lowering it, which keeps the unsigned index from wrapping at 0.
    for (size_t i = dockItems.size(); i-- > 0;)
    {
        const Point position = dockItems[i]->getPos();
        if (std::fabs(mousePos.x - position.x) > DockHoverDistance ||
            std::fabs(mousePos.y - position.y) > DockHoverDistance)
            continue;
        hoverDockItem = dockItems[i].get();
        return;
    }
    for (const std::shared_ptr<VtObject> &item : dockItems)
    {
        if (item->getGeomType() != geomPolygon || !item->getOutline()) continue;
        const Vector<Point> &outline = *item->getOutline();
        // Fewer than three points enclose no area.
        if (outline.size() < 3 || !polygonContainsPoint(outline.address(), outline.size(), mousePos)) continue;
        hoverDockItem = item.get();
        return;
    }
}

// Turns the template being dragged into a level object. draggingDockItem must be set, as it is
// used without a check. The template stays in the dock and only its copy enters the level.
void EditorModel::pullDockItemIntoLevel()
{
    saveUndoState(false);
    VtObject *copy = draggingDockItem->newCopy();
    draggingDockItem = nullptr;
    // The undo state was saved before the copy was tried, so it is dropped again when there is
    // none.
    if (!copy) return dropLastUndoState();
    copy->newObjectFromDock(F32(gridSize));
    // The placement offset is subtracted so that the copy sits properly under the mouse. Unlike
    // insertObjectOfType, the position is not snapped here.
    copy->moveToPoint(getMouseLevelPos() - copy->getInitialPlacementOffset(F32(gridSize)), 0);
    copy->addToGame(&game, levelDatabase.get());
    copy->onGeomChanged();

    // The old selection is cleared before the copy is selected, so the drag that goes on moves the
    // copy alone.
    unselectAll();
    copy->setSelected(true);
    refreshWallSelection();
    validateLevel();
    hitEdgeIndex = -1;
    // The drag that pulled it goes on with the copy.
    hitItem = copy;
}

} // namespace Vyn
