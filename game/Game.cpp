/*
 * Keeps the shared state of a running game and routes requests to whoever decides them. Team calls
 * go to the active team manager, which need not be the game's own, and rule questions go to the
 * game type, which is held weakly and may be absent. Player records are listed together with
 * separate counts of players and robots, which adding, removing and clearing keep in step. Objects
 * leave through a delete list: addToDeleteList queues them with a delay, and processDeleteList
 * must be called with the elapsed time for them to go.
 */
#include "game/Game.h"

#include "config/GameSettings.h"
#include "core/GeomUtils.h"
#include "core/GridDatabase.h"
#include "core/StringUtils.h"
#include "game/NameToAddressThread.h"
#include "game/RobotFace.h"
#include "game/objects/ObjType.h"
#include "game/objects/ShipFace.h"
#include "game/objects/SlipZoneFace.h"
#include "game/objects/VtObject.h"
#include "tnl/tnlPlatform.h"
#include "tnl/tnlRandom.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <strings.h>
#include <unordered_set>

namespace Vyn
{

Game::Game(const TNL::Address &bindAddress, const std::shared_ptr<GameSettings> &settings)
    : mActiveTeamManager(&mTeamManager), mGameObjDatabase(std::make_shared<GridDatabase>()),
      mSettings(settings)
{
    // Made in the body, when the other members already exist, because the interface is handed the
    // game itself.
    mNetInterface = new GameNetInterface(bindAddress, this);
}

Game::~Game()
{
    clearAddTarget();
    mNameToAddressThread.reset();
    // The interface ends the master connections below, when only this base
    // is left to hear of it.
    if (mConnectionToMaster) mConnectionToMaster->detachGame();
    if (mAnonymousMasterConnection) mAnonymousMasterConnection->detachGame();
    // The game's own manager is emptied here, not the active one, which may belong to someone
    // else.
    mTeamManager.removeAllTeams();
    mClientInfos.clear();
    mSettings.reset();
    // A safe pointer only watches its object, so setting it to null lets go of the game type
    // without deleting it.
    mGameType = nullptr;
    mConnectionToMaster = nullptr;
    mAnonymousMasterConnection = nullptr;
    mNetInterface = nullptr;
    mScopeAlwaysList.clear();
    mPendingDeleteObjects.clear();
    mGameObjDatabase.reset();
}

void Game::onReadTeamParam(S32 argc, const char **argv)
{
    if (getTeamCount() >= MaxTeams) return;

    AbstractTeam *team = getNewTeam();
    // Held while it reads, so a refused team is released here.
    RefPtr<AbstractTeam> holder = team;
    if (team->processArguments(argc, argv)) addTeam(team);
}

void Game::cleanUp()
{
    // The game's own game type goes last, and the objects leaving before it
    // (ships dropping what they carry) no longer report to it.
    GameTypeFace *ownGameType = mGameType && !mGameType->isGhost() ? mGameType.getPointer() : nullptr;
    if (ownGameType) mGameType = nullptr;

    mGameObjDatabase->removeEverythingFromDatabase();
    mActiveTeamManager->removeAllTeams();
    // An entry goes when the elapsed time is above its delay, so the largest U32 flushes every
    // delay below that value. Entries queued by destructors during the flush are handled in the
    // same call.
    processDeleteList(std::numeric_limits<U32>::max());
    delete ownGameType;
}

Color Game::getTeamColor(S32 teamIndex) const
{
    return mActiveTeamManager->getTeamColor(teamIndex);
}

Color Game::getObjectColor(const VtObject *object) const
{
    const GameTypeFace *gameType = getGameType();
    return gameType ? gameType->getObjectColor(object) : ObjectHost::getObjectColor(object);
}

void Game::onConnectedToMaster()
{
    mSettings->saveMasterAddressListInIni();
}

void Game::resetLevelInfo()
{
    mLegacyGridSize = DefaultLegacyGridSize;
    mLevelFormat = CurrentLevelFormat;
    mLevelFormatSeen = false;
}

// ---- Teams ----

void Game::addTeam(AbstractTeam *team)
{
    mActiveTeamManager->addTeam(team);
}

void Game::addTeam(AbstractTeam *team, S32 index)
{
    mActiveTeamManager->addTeam(team, index);
}

void Game::replaceTeam(AbstractTeam *team, S32 index)
{
    mActiveTeamManager->replaceTeam(team, index);
}

void Game::removeTeam(S32 index)
{
    mActiveTeamManager->removeTeam(index);
}

void Game::setTeamCount(S32 count)
{
    mActiveTeamManager->setTeamCount(count);
}

void Game::clearTeams()
{
    mActiveTeamManager->removeAllTeams();
}

// ---- The add target ----

namespace
{
// One pointer for the whole process. The destructor of Game clears it through clearAddTarget, so
// it does not outlive the game it names.
Game *gAddTarget = nullptr; // not owned
} // namespace

void Game::setAddTarget()
{
    gAddTarget = this;
}

void Game::clearAddTarget()
{
    if (gAddTarget == this) gAddTarget = nullptr;
}

Game *Game::getAddTarget()
{
    return gAddTarget;
}

S32 Game::getTeamCount() const
{
    return mActiveTeamManager->getTeamCount();
}

AbstractTeam *Game::getTeam(S32 index) const
{
    return mActiveTeamManager->getTeam(index);
}

void Game::setTeamHasFlag(S32 index, bool hasFlag)
{
    mActiveTeamManager->setTeamHasFlag(index, hasFlag);
}

bool Game::getTeamHasFlag(S32 index) const
{
    return mActiveTeamManager->getTeamHasFlag(index);
}

void Game::clearTeamHasFlagList()
{
    mActiveTeamManager->clearTeamHasFlagList();
}

StringTableEntry Game::getTeamName(S32 index) const
{
    // The range is checked before getTeam, which needs a valid index; the negative reserved
    // indices therefore never reach the team manager.
    if (index >= 0 && index < getTeamCount()) return getTeam(index)->getName();
    if (index == NeutralTeamIndex) return StringTableEntry("Neutral");
    if (index == HostileTeamIndex) return StringTableEntry("Hostile");
    return StringTableEntry("UNKNOWN");
}

S32 Game::getTeamIndexFromName(const char *name) const
{
    // Real teams are searched before the reserved words, so a team that is itself called "hostile"
    // is found under its own index rather than as -2.
    for (S32 i = 0; i < getTeamCount(); i++)
        if (strcasecmp(getTeam(i)->getName().getString(), name) == 0) return i;

    if (strcasecmp(name, "Hostile") == 0) return HostileTeamIndex;
    if (strcasecmp(name, "Neutral") == 0) return NeutralTeamIndex;
    return NoTeamIndex;
}

// Const for the game only: the counts live in the Team objects and are written there. Clearing
// them first makes a repeated call give the same totals instead of adding up.
void Game::countTeamPlayers() const
{
    // The editor's client game holds its own kind of team, which keeps no
    // counts.
    for (S32 i = 0; i < getTeamCount(); i++)
        if (Team *team = dynamic_cast<Team *>(getTeam(i))) team->clearStats();

    for (const RefPtr<ClientInfo> &clientInfo : mClientInfos)
    {
        const S32 teamIndex = clientInfo->getTeamIndex();
        // Players on a reserved index such as -1 or -2 belong to no team object and are left out
        // of the counts.
        if (teamIndex < 0 || teamIndex >= getTeamCount()) continue;

        Team *team = dynamic_cast<Team *>(getTeam(teamIndex));
        if (!team) continue;
        if (clientInfo->isRobot())
            team->incrementBotCount();
        else
            team->incrementPlayerCount();

        // The floor applies to each member, robots included: a rating of 0.02 adds 0.1 to the sum.
        if (isServer())
            team->addToRatingSum(std::max(clientInfo->getCalculatedRating(), MinTeamMemberRating));
    }
}

// Reads the new values into a fresh team and swaps it in only when they are accepted, so a refused
// line leaves the old team untouched. For "TeamChange 2 Blue 0 0 1" the index is 2, and the team
// reads the five words from "2" on.
void Game::onReadTeamChangeParam(S32 argc, const char **argv)
{
    if (argc < 2) return;
    const S32 index = Vyn::stoi(argv[1]);
    if (index < 0 || index >= getTeamCount()) return;

    RefPtr<AbstractTeam> team = getNewTeam();
    // The index word stands where the keyword of a Team line would.
    if (team->processArguments(argc - 1, argv + 1)) replaceTeam(team, index);
}

// ---- Player records ----

void Game::addToClientList(ClientInfo *clientInfo)
{
    // Compared by identity, not by name. Skipping a record already listed also keeps it from being
    // counted twice.
    for (const RefPtr<ClientInfo> &existing : mClientInfos)
        if (existing == clientInfo) return;

    mClientInfos.push_back(clientInfo);
    // Removal asks isRobot again to pick the counter to lower, so a record's answer must not
    // change while it is listed.
    if (clientInfo->isRobot())
        mRobotCount++;
    else
        mPlayerCount++;
}

void Game::removeFromClientList(ClientInfo *clientInfo)
{
    for (S32 i = 0; i < mClientInfos.size(); i++)
    {
        if (mClientInfos[i] != clientInfo) continue;

        // The count is adjusted before the entry is overwritten, since that may drop the last
        // reference to the record.
        if (clientInfo->isRobot())
            mRobotCount--;
        else
            mPlayerCount--;
        // Fills the gap without shifting: removing B from A, B, C, D leaves A, D, C. Indices held
        // from before the call may now name another record.
        mClientInfos[i] = mClientInfos.last();
        mClientInfos.pop_back();
        return;
    }
}

void Game::removeFromClientList(const StringTableEntry &name)
{
    // Held across the removal, which may drop the last reference.
    RefPtr<ClientInfo> clientInfo = findClientInfo(name);
    if (clientInfo) removeFromClientList(clientInfo);
}

void Game::clearClientList()
{
    mClientInfos.clear();
    mPlayerCount = 0;
    mRobotCount = 0;
}

S32 Game::findClientIndex(const StringTableEntry &name) const
{
    for (S32 i = 0; i < mClientInfos.size(); i++)
        if (mClientInfos[i]->getName() == name) return i;
    return -1;
}

ClientInfo *Game::findClientInfo(const StringTableEntry &name) const
{
    const S32 index = findClientIndex(name);
    return index < 0 ? nullptr : mClientInfos[index].getPointer();
}

TNL::Object *Game::findPlayerRecord(const std::string &name) const
{
    return findClientInfo(StringTableEntry(name.c_str()));
}

std::string Game::getPlayerRecordName(const TNL::Object *playerRecord) const
{
    // The cast is unchecked, so the object has to be a ClientInfo or null; null gives an empty
    // name.
    const ClientInfo *clientInfo = static_cast<const ClientInfo *>(playerRecord);
    return clientInfo ? clientInfo->getName().getString() : "";
}

S32 Game::getTeamIndexOfPlayer(const StringTableEntry &name) const
{
    const ClientInfo *clientInfo = findClientInfo(name);
    return clientInfo ? clientInfo->getTeamIndex() : -1;
}

S32 Game::getAuthenticatedPlayerCount() const
{
    S32 count = 0;
    for (const RefPtr<ClientInfo> &clientInfo : mClientInfos)
        if (!clientInfo->isRobot() && clientInfo->isAuthenticated()) count++;
    return count;
}

std::string Game::makeUniqueName(const std::string &name) const
{
    const std::string base = name.empty() ? DefaultPlayerName : name;
    // One pass over the players, so that naming the n-th of many robots of
    // one name costs n, not n squared.
    std::unordered_set<std::string> taken;
    for (const RefPtr<ClientInfo> &clientInfo : mClientInfos)
        taken.insert(clientInfo->getName().getString());

    std::string candidate = base;
    // Each counter gives a different suffix and the taken names are finite, so the loop ends. With
    // "Bob" and "Bob.0" taken the result is "Bob.1". A taken name of 32 characters keeps its first
    // 30 before ".0", and its first 29 before ".10".
    for (U32 counter = 0; taken.count(candidate); counter++)
    {
        const std::string suffix = "." + itos(counter);
        candidate = base.substr(0, MaxPlayerNameLength - suffix.size()) + suffix;
    }
    return candidate;
}

// ---- Robots ----

void Game::removeBot(RobotFace *robot)
{
    // Only takes the robot off the list; deleting it is left to the caller.
    for (S32 i = 0; i < mRobots.size(); i++)
        if (mRobots[i] == robot)
        {
            mRobots.erase(i);
            return;
        }
}

RobotFace *Game::findBot(const std::string &scriptId) const
{
    for (RobotFace *robot : mRobots)
        if (robot->getRobotScriptId() == scriptId) return robot;
    return nullptr;
}

void Game::deleteBot(S32 index)
{
    // Copied out first, because the robot's destructor may take its entry off the list, after
    // which the same index would name another robot or none.
    RobotFace *robot = mRobots[index];
    delete robot;
    // A robot that never joined this game does not take itself off.
    removeBot(robot);
}

void Game::deleteBotByName(const StringTableEntry &name)
{
    // Runs from the end so that a removal does not shift entries still to be visited. The index is
    // checked again before use because deleting one robot may shorten the list by more than one.
    // Robots without a player record are passed over.
    for (S32 i = mRobots.size() - 1; i >= 0; i--)
        if (i < mRobots.size())
            if (ClientInfo *record = mRobots[i]->getRobotClientInfo(); record && record->getName() == name)
                deleteBot(i);
}

void Game::deleteBotFromTeam(S32 team)
{
    for (S32 i = 0; i < mRobots.size(); i++)
        if (mRobots[i]->getRobotTeam() == team)
        {
            deleteBot(i);
            return;
        }
}

void Game::deleteAllBots()
{
    // The loop ends because deleteBot removes the entry itself when the robot's destructor has
    // not; otherwise the same entry would come up again.
    while (!mRobots.empty())
        deleteBot(mRobots.size() - 1);
}

// ---- Objects ----

void Game::addToDeleteList(TNL::Object *object, U32 delayMs)
{
    // Held weakly: if the object is deleted some other way, its entry turns null and the later
    // delete does nothing. The same holds for the second entry of an object queued twice.
    mPendingDeleteObjects.push_back(DeleteRef{SafePtr<TNL::Object>(object), delayMs});
}

// Walks a copy of the object list, so objects added by a step wait for the next call. The copy
// lives in a member, so a step must not call this method again: the inner call would refill and
// then clear the list the outer one is walking.
void Game::idleEachObject(const std::function<void(VtObject &)> &step)
{
    // Weak copies: a step may end another object (or its own).
    const Vector<DatabaseObject *> &list = *mGameObjDatabase->getObjectList();
    // Sized in room kept from the last step: a safe pointer moved by a
    // growing vector has to watch its object anew.
    std::vector<SafePtr<VtObject>> &objects = mIdlingObjects;
    objects.resize(size_t(list.size()));
    for (S32 i = 0; i < list.size(); i++)
        objects[size_t(i)] = static_cast<VtObject *>(list[i]); // the game holds only game objects
    for (size_t i = objects.size(); i-- > 0;)
    {
        // Null when an earlier step deleted the object; one that is merely waiting for deletion is
        // caught by isDeleted below.
        VtObject *object = objects[i];
        if (object && !object->isDeleted()) step(*object);
    }
    objects.clear(); // nothing stays watched between steps
}

void Game::processDeleteList(U32 elapsedMs)
{
    for (S32 i = 0; i < mPendingDeleteObjects.size();)
    {
        DeleteRef &entry = mPendingDeleteObjects[i];
        // Equal times only bring the delay to 0, so a zero delay still needs a call with time
        // above 0. With a delay of 100 and calls of 40 ms, it falls to 60, then 20, and the third
        // call deletes the object.
        if (elapsedMs <= entry.delayMs)
        {
            entry.delayMs -= elapsedMs;
            i++;
            continue;
        }

        TNL::Object *object = entry.object;
        // The last entry moves into this slot and i stays put, so the moved entry is examined next
        // and also has the elapsed time applied.
        mPendingDeleteObjects[i] = mPendingDeleteObjects.last();
        mPendingDeleteObjects.pop_back();
        // Deleted after its entry is gone, so a destructor that adds to the
        // list cannot disturb the entry being removed.
        delete object;
    }
}

void Game::addToScopeAlwaysList(TNL::Object *object)
{
    mScopeAlwaysList.push_back(SafePtr<TNL::Object>(object));
}

void Game::computeWorldObjectExtents()
{
    // A stored result: getWorldExtents returns this value until the next call here, whatever
    // objects come or go in between.
    mWorldExtents = mGameObjDatabase->computeExtents();
}

Rect Game::computeBarrierExtents() const
{
    Rect extents;
    // The first wall replaces the default rectangle instead of being joined with it, so that
    // rectangle cannot widen the result. Without walls the default one is returned.
    bool first = true;
    for (DatabaseObject *object : *mGameObjDatabase->getObjectList())
    {
        if (!isWallType(object->getObjectTypeNumber())) continue;
        if (first)
            extents = object->getExtent();
        else
            extents.unionRect(object->getExtent());
        first = false;
    }
    return extents;
}

// ---- Game-type forwarders ----

void Game::setGameTime(F32 minutes)
{
    // The game type is given seconds: 2.5 minutes become 150.
    if (mGameType) mGameType->setGameTime(minutes * 60);
}

S32 Game::getRemainingGameTime() const
{
    return mGameType ? mGameType->getRemainingGameTime() : 0;
}

bool Game::isTeamGame() const
{
    return mGameType->isTeamGame();
}

bool Game::levelHasLoadoutZone() const
{
    return mGameType->levelHasLoadoutZone();
}

bool Game::objectCanDamageObject(VtObject *damager, VtObject *victim) const
{
    return mGameType ? mGameType->objectCanDamageObject(damager, victim) : true;
}

void Game::addAsteroidKill(TNL::Object *playerRecord)
{
    // The cast is checked, so null or an object that is not a player record is ignored.
    if (ClientInfo *clientInfo = dynamic_cast<ClientInfo *>(playerRecord))
        clientInfo->getStatistics().addAsteroidKill();
}

void Game::addWall(const WallRec &wallRec)
{
    mGameType->addWall(wallRec, this);
}

void Game::itemMounted(S32 carrierTeam)
{
    if (mGameType) mGameType->onFlagMounted(carrierTeam);
}

void Game::itemDropped(MoveObject *carrier, MountableItem *item, DismountReason reason)
{
    if (mGameType) mGameType->itemDropped(carrier, item, reason);
}

// Blends between two areas, the direction depending on whether the ship carries the Sensor module
// now. With it, a zoom fraction of 0.25 gives 600 + 200 * 0.25 = 650 by 487.5. Without it, the
// same fraction starts from the wide area and gives 750 by 562.5. At 1 either change is complete.
VisArea Game::computePlayerVisArea(const VtObject *ship) const
{
    const ShipFace *face = dynamic_cast<const ShipFace *>(ship);
    if (!face) return PlayerVisArea;
    const F32 f = face->getSensorZoomFraction();
    const VisArea &from = face->hasModule(ModuleSensor) ? PlayerVisArea : PlayerVisAreaWithSensor;
    const VisArea &to = face->hasModule(ModuleSensor) ? PlayerVisAreaWithSensor : PlayerVisArea;
    return {from.halfWidth + (to.halfWidth - from.halfWidth) * f, from.halfHeight + (to.halfHeight - from.halfHeight) * f};
}

namespace
{
void deleteFound(const Vector<DatabaseObject *> &found)
{
    // The matches were gathered into a list of their own beforehand, so the database is not being
    // searched while its objects are marked for deletion.
    for (DatabaseObject *object : found)
        static_cast<VtObject *>(object)->deleteObject(0); // the game's database holds game objects
}
} // namespace

void Game::deleteObjects(U8 typeNumber)
{
    Vector<DatabaseObject *> found;
    getGameObjDatabase()->findObjects(typeNumber, found);
    deleteFound(found);
}

void Game::deleteObjects(GridDatabase::TestFunc test)
{
    Vector<DatabaseObject *> found;
    getGameObjDatabase()->findObjects(test, found);
    deleteFound(found);
}

F32 Game::getSlipFactor(const VtObject *ship) const
{
    // No ship, or one that is in no database, counts as outside every zone.
    GridDatabase *database = ship ? ship->getDatabase() : nullptr;
    if (!database) return 1.0f;
    const Point pos = ship->getPos();
    Rect box;
    // The box only narrows the search to zones close by; whether the ship is in one is decided by
    // testing its position against the polygon.
    box.set(pos, SlipZoneSearchHalfSize);
    Vector<DatabaseObject *> found;
    database->findObjects(TypeNumber::SlipZone, found, box);
    for (DatabaseObject *object : found)
    {
        const Vector<Point> *poly = static_cast<VtObject *>(object)->getCollisionPoly();
        // Fewer than three points enclose no area, so such a zone cannot hold the ship.
        if (!poly || poly->size() < 3 || !polygonContainsPoint(poly->address(), poly->size(), pos)) continue;
        if (auto *zone = dynamic_cast<const SlipZoneFace *>(static_cast<VtObject *>(object)))
            return zone->getSlipFactor();
    }
    return 1.0f;
}

void Game::updateShipLoadout(VtObject *ship)
{
    if (mGameType) mGameType->updateShipLoadout(ship);
}

void Game::sendChat(const StringTableEntry &senderName, ClientInfo *sender, const TNL::StringPtr &message,
                    bool global, S32 team)
{
    if (mGameType) mGameType->sendChat(senderName, sender, message, global, team);
}

void Game::sendPrivateChat(const StringTableEntry &fromName, const std::string &toName,
                           const TNL::StringPtr &message)
{
    // Checked before the name is made into a table entry: 32 characters pass, 33 are dropped.
    if (toName.size() > MaxPlayerNameLength) return;
    if (mGameType) mGameType->sendPrivateChat(fromName, StringTableEntry(toName.c_str()), message);
}

void Game::sendAnnouncement(const std::string &message)
{
    if (mGameType) mGameType->sendAnnouncementToAll(message);
}

void Game::shipTouchZone(Ship *ship, VtObject *zone)
{
    if (mGameType) mGameType->shipTouchZone(ship, zone);
}

void Game::releaseFlag(const Point &pos, const Point &vel, S32 count)
{
    if (mGameType) mGameType->releaseFlags(pos, vel, count);
}

const std::string &Game::getScriptName() const
{
    return mGameType->getScriptName();
}

void seedRandomNumberGenerator(const std::string &text)
{
    // Starts as zeros, so the bytes that a short text does not reach have a defined value.
    TNL::U8 block[SeedBlockBytes] = {};
    const U32 now = TNL::getRealMilliseconds();
    // A clock value of 0x12345678 is stored as 78, 56, 34, 12, whatever the byte order of the
    // machine.
    for (U32 i = 0; i < 4; i++)
        block[i] = TNL::U8(now >> (8 * i));
    // The text is cut at 12 bytes, which with the 4 of the clock fill the block exactly. A text of
    // "abc" takes bytes 4 to 6 and leaves 7 to 15 zero.
    std::memcpy(block + 4, text.data(), std::min<size_t>(text.size(), SeedTextBytes));
    TNL::Random::addEntropy(block, SeedBlockBytes);
}

} // namespace Vyn
