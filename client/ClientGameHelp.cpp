// The client game's side of the in-game help items: requests from shared
// code and the menus go to the play screen's help-item manager, and every
// frame the objects near the ship ask for the items about them.
#include "client/ClientGame.h"
#include "client/GameUserInterface.h"
#include "core/GridDatabase.h"
#include "game/objects/ObjType.h"

#include <array>

namespace Vyn
{

namespace
{
// Half the side of the square around the ship whose objects bring help.
constexpr F32 HelpObjectRange = 200;

// The object kinds some help item is about, built once from the table.
const std::array<bool, TypeNumber::Count> &helpObjectTypes()
{
    static const std::array<bool, TypeNumber::Count> types = [] {
        std::array<bool, TypeNumber::Count> marked{};
        for (U32 item = 0; item < UI::HelpItemCount; item++)
        {
            const U8 type = UI::HelpItemManager::getAssociatedObjectType(item);
            if (type < TypeNumber::Count && type != UI::HelpItemNoObject) marked[type] = true;
        }
        return marked;
    }();
    return types;
}

bool hasHelpItem(U8 typeNumber)
{
    return typeNumber < TypeNumber::Count && helpObjectTypes()[typeNumber];
}
} // namespace

void ClientGame::addInlineHelpItem(U32 helpItem)
{
    getGameUserInterface()->getHelpItemManager().addInlineHelpItem(helpItem);
}

void ClientGame::removeInlineHelpItem(U32 helpItem, bool markAsSeen)
{
    getGameUserInterface()->getHelpItemManager().removeInlineHelpItem(helpItem, markAsSeen);
}

void ClientGame::addInlineHelpItemForObject(U8 objectType, S32 objectTeam, S32 shipTeam)
{
    getGameUserInterface()->getHelpItemManager().addInlineHelpItemForObject(objectType, objectTeam, shipTeam);
}

void ClientGame::setShowingInGameHelp(bool on)
{
    UI::HelpItemManager &help = getGameUserInterface()->getHelpItemManager();
    if (help.isShowingInGameHelp() != on) help.setShowingInGameHelp(on);
}

bool ClientGame::isShowingInGameHelp() const
{
    return getGameUserInterface()->getHelpItemManager().isShowingInGameHelp();
}

void ClientGame::resetInGameHelpMessages()
{
    getGameUserInterface()->getHelpItemManager().resetInGameHelpMessages();
}

F32 ClientGame::getObjectiveArrowHighlightAlpha() const
{
    return getGameUserInterface()->getHelpItemManager().getObjectiveArrowHighlightAlpha();
}

void ClientGame::requestHelpForNearbyObjects(const VtObject &ship)
{
    const Point pos = ship.getPos();
    const Rect around(pos.x - HelpObjectRange, pos.y - HelpObjectRange, pos.x + HelpObjectRange,
                      pos.y + HelpObjectRange);
    Vector<DatabaseObject *> found;
    getGameObjDatabase()->findObjects(hasHelpItem, found, around);
    for (DatabaseObject *object : found)
        addInlineHelpItemForObject(object->getObjectTypeNumber(), static_cast<VtObject *>(object)->getTeam(),
                                   ship.getTeam());
}

} // namespace Vyn
