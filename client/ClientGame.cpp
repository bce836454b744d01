/*
 * Joins the client to a game server and drives it frame by frame, passing what happens to the
 * screen manager behind mUIManager. A join activates the play screen and puts a fresh connection
 * in mConnectionToServer. From then on idle() reads packets, queues the player's move, steps the
 * local objects and lets the network layer send. The message, sound and effect methods hand
 * finished values on to the screen manager or the play screen, so mUIManager has to outlive every
 * call to them. Methods that use a connection test it first, because both the game server and the
 * master can be absent.
 */
#include "client/ClientGame.h"

#include "client/GameUserInterface.h"
#include "client/LevelDatabaseJobs.h"
#include "client/ui/UIManager.h"
#include "config/GameSettings.h"
#include "core/GridDatabase.h"
#include "core/Md5Wrapper.h"
#include "game/GameConnection.h"
#include "game/Team.h"
#include "game/gametypes/GameType.h"
#include "game/objects/LoadoutTracker.h"
#include "game/objects/PolyWall.h"
#include "game/objects/WallItem.h"
#include "game/objects/WeaponInfo.h"
#include "game/ship/Ship.h"
#include "media/sound/SFXProfile.h"
#include "media/sound/SoundSystem.h"
#include "tnl/tnlLog.h"
#include "tnl/tnlRandom.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <strings.h>

namespace Vyn
{

namespace
{
const Color ErrorColor(1, 0, 0);
// Marks a module without a loop. It is the largest U32 value, and updateModuleSounds tests for it
// before using the table entry as a sound.
constexpr U32 NoSound = U32(-1);

// The looping sound of each module, in module order.
constexpr U32 ModuleSounds[ModuleSoundCount] = {SFXShieldActive, SFXShipTurbo,   NoSound, SFXRepairActive,
                                                SFXUIBoop,       SFXCloakActive, NoSound};

constexpr F32 ShipExplosionSize = 0.9f;

// Formats into a buffer of limit + 1 bytes, the extra one for the terminating zero: a limit of
// 2047 gives 2048 bytes. vsnprintf cuts longer text at the limit and still terminates it, so
// building the string from data() ends at the text and not at the buffer's end. The call uses up
// args; the caller still has to run va_end.
std::string vformat(size_t limit, const char *format, va_list args)
{
    std::vector<char> text(limit + 1);
    std::vsnprintf(text.data(), text.size(), format, args);
    return text.data();
}

} // namespace

ClientGame::ClientGame(const TNL::Address &bindAddress, const std::shared_ptr<GameSettings> &settings,
                       UIManager *uiManager)
    : Game(bindAddress, settings), mUIManager(uiManager)
{
    setClientHooks(this);
    LevelDatabaseResultQueue::addClientGame(this);
    setMasterClient(this);
    // The client info has to exist before the screen manager learns of this game, and the manager
    // has to know its game before the screens are registered, so that code run by those calls
    // finds both in place.
    mClientInfo = new FullClientInfo(this, nullptr, StringTableEntry(settings->getPlayerName().c_str()), false);
    mUIManager->setClientGame(this);
    registerLobbyScreens();
    registerMenuScreens();
}

ClientGame::~ClientGame()
{
    // Leaves the result queue first, so that no posted result is run for a game already being
    // taken apart.
    LevelDatabaseResultQueue::removeClientGame(this);
    if (MasterServerConnection *master = getConnectionToMaster())
        master->disconnect(TNL::NetConnection::CodeSelfDisconnect, "");
    closeConnectionToGameServer();
    // The ghosts belong to the connection: they go with it, before the
    // database deletes what is left.
    if (mConnectionToServer)
    {
        // The pointer is tested again because a SafePtr does not keep its object alive and turns
        // null when the connection goes. If the connection is still there, its ghosts are deleted
        // while the game is intact, and its link back is cleared in case it outlives this object.
        mConnectionToServer->deleteLocalGhosts();
        mConnectionToServer->setClientGame(nullptr);
    }
    cleanUp();
    // Last, because closeConnectionToGameServer above still reaches the play screen through the
    // manager to hide the level list.
    delete mUIManager;
}

// ---- joining and leaving ----

GameConnection *ClientGame::newConnectionToServer()
{
    // Shared by the local join, the direct remote join and makeConnectionToServer. The connection
    // is returned unconnected, already known to both mConnectionToServer and the client info, so
    // that whatever connecting triggers can find it.
    GameConnection *connection = createGameConnection();
    mConnectionToServer = connection;
    mClientInfo->setConnection(connection);
    return connection;
}

void ClientGame::joinLocalGame(GameNetInterface *serverInterface)
{
    useOwnTeamManager();
    mClientInfo->setRole(RoleOwner);
    mUIManager->activate<GameUserInterface>();
    GameConnection *connection = newConnectionToServer();
    // Without a local connection there is no server-side peer to promote, so the loop is skipped.
    if (!connection->connectLocal(getNetInterface(), serverInterface)) return;
    // The server side of the host's own connection makes the host its owner.
    for (const RefPtr<TNL::NetConnection> &peer : serverInterface->getConnectionList())
        if (auto *serverSide = dynamic_cast<GameConnection *>(peer.getPointer()))
            if (serverSide->isLocalConnection() && serverSide->isConnectionToClient() &&
                serverSide->getClientInfo() && serverSide->getClientInfo()->getRole() != RoleOwner)
                serverSide->makeLocalHostOwner();
}

void ClientGame::joinRemoteGame(const TNL::Address &address, bool viaMaster)
{
    useOwnTeamManager();
    mClientInfo->setRole(RoleNone);
    MasterServerConnection *master = getConnectionToMaster();
    // Asking for the master is not enough: with viaMaster true but the master missing or not
    // connected, the join falls back to a direct connect. On the arranged path no connection
    // object is made here; makeConnectionToServer supplies it.
    const bool throughMaster = viaMaster && master && master->isConnected();
    mUIManager->activate<GameUserInterface>();
    if (throughMaster)
        master->askForArrangedConnection(address);
    else
        newConnectionToServer()->connect(getNetInterface(), address);
}

// Works in any state: the master and the server connection are each optional, while hiding the
// level list and ending ghosting happen even when there was nothing to disconnect.
void ClientGame::closeConnectionToGameServer()
{
    if (MasterServerConnection *master = getConnectionToMaster()) master->abandonServerQuery();
    if (mConnectionToServer) mConnectionToServer->disconnect(ReasonSelfDisconnect, "");
    disableLevelLoadDisplay(false);
    ghostingEnded();
}

bool ClientGame::isConnectedToServer() const
{
    // Stricter than hasConnectionToServer, which is already true while a connection object exists
    // but is still connecting.
    return mConnectionToServer && mConnectionToServer->getConnectionState() == TNL::NetConnection::Connected;
}

GameConnection *ClientGame::makeConnectionToServer()
{
    return newConnectionToServer();
}

// ---- the idle step ----

void ClientGame::idle(U32 timeDelta)
{
    // Packets are read before anything is stepped, so this frame works on the newest server state.
    getNetInterface()->checkIncomingPackets();
    checkConnectionToMaster(timeDelta);
    mClientInfo->updateReturnToGameTimer(timeDelta);
    mCurrentTime += timeDelta;
    computeWorldObjectExtents();

    Move move = getGameUserInterface()->getCurrentMove();
    // Time from frames too short to send is added here. With 3 ms frames the first gives 3, which
    // is not above 5, and is stored; the second gives 3 + 3 = 6 and is sent, and the store returns
    // to 0. A frame of exactly 5 ms is held back too. Time above MaxMoveTimeMs is dropped, not
    // carried over.
    move.time = std::min(timeDelta + mAccumulatedMoveTime, MaxMoveTimeMs);

    if (mConnectionToServer && !mIsSuspended)
    {
        if (move.time > MinMoveSendMs)
        {
            // A copy is prepared for the server, because move gets a different time below for the
            // local step.
            Move sent = move;
            sent.prepare();
            mConnectionToServer->queueMove(sent);
            mAccumulatedMoveTime = 0;
        }
        else
            mAccumulatedMoveTime += timeDelta;

        // The local step uses this frame's time alone. In the 3 ms example the controlled object
        // moves 3 and then 3, matching the 6 sent; using the accumulated time here would count the
        // first 3 twice.
        move.time = std::min(timeDelta, MaxMoveTimeMs);
        move.prepare();

        // Null when nothing is controlled; every object then takes the remote path.
        VtObject *controlled = getControlObject();
        idleEachObject([&](VtObject &object) {
            if (&object == controlled)
            {
                object.setCurrentMove(move);
                object.idle(IdlePathClientControlled);
                return;
            }
            // Other objects keep the controls already in their move and get a new time, so they
            // carry on as last told.
            Move own = object.getCurrentMove();
            own.time = std::min(timeDelta, MaxMoveTimeMs);
            object.setCurrentMove(own);
            object.idle(IdlePathClientRemote);
        });
        if (GameTypeFace *gameType = getGameType()) gameType->idle(IdlePathClientRemote, timeDelta);
        // Set after the stepping, so sounds are heard from where the object is now.
        if (controlled) mUIManager->setListenerParams(controlled->getPos(), controlled->getVel());
        if (controlled && isShowingInGameHelp()) requestHelpForNearbyObjects(*controlled);
    }

    // Deletion waits until the stepping and the last use of controlled are over, since it can free
    // objects.
    processDeleteList(timeDelta);
    // Comes after queueMove, so a move queued in this frame can leave in this frame.
    getNetInterface()->processConnections();
    mUIManager->idle(timeDelta);
    // What the level-database workers posted, on this thread, in their order.
    LevelDatabaseResultQueue::runPending();
}

VtObject *ClientGame::getControlObject() const
{
    return mConnectionToServer ? mConnectionToServer->getControlObject() : nullptr;
}

// Null without a connection, and also when the controlled object is not a Ship, because
// dynamic_cast yields null in both cases.
Ship *ClientGame::getLocalPlayerShip() const
{
    return dynamic_cast<Ship *>(getControlObject());
}

TNL::Object *ClientGame::getConnectionToServer() const
{
    return mConnectionToServer.getPointer();
}

// ---- messages ----

GameUserInterface *ClientGame::getGameUserInterface() const
{
    return mUIManager->getScreen<GameUserInterface>();
}

void ClientGame::displayMessagef(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    const std::string text = vformat(MaxDisplayMessageLength, format, args);
    va_end(args);
    getGameUserInterface()->displayMessage(ErrorColor, text);
}

void ClientGame::displayMessage(const Color &color, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    const std::string text = vformat(MaxDisplayMessageLength, format, args);
    va_end(args);
    getGameUserInterface()->displayMessage(color, text);
}

// Takes the text as it stands: a percent sign in it is shown, not read as a format.
void ClientGame::displayMessage(const Color &color, const char *text)
{
    getGameUserInterface()->displayMessage(color, text);
}

void ClientGame::showErrorLinef(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    const std::string text = vformat(MaxErrorLineLength, format, args);
    va_end(args);
    getGameUserInterface()->displayErrorMessage(text);
}

void ClientGame::showSuccessLinef(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    const std::string text = vformat(MaxErrorLineLength, format, args);
    va_end(args);
    getGameUserInterface()->displaySuccessMessage(text);
}

void ClientGame::showErrorLine(const char *text)
{
    getGameUserInterface()->displayErrorMessage(text);
}

void ClientGame::showSuccessLine(const char *text)
{
    getGameUserInterface()->displaySuccessMessage(text);
}

void ClientGame::displayChatLine(const Color &color, const std::string &text)
{
    getGameUserInterface()->displayChatMessage(color, text);
}

void ClientGame::showMessageBox(const char *title, const char *instructions,
                                const TNL::Vector<TNL::StringTableEntry> &lines)
{
    std::vector<std::string> texts;
    for (const StringTableEntry &line : lines)
        texts.push_back(line.getString());
    mUIManager->displayMessageBox(title, instructions, texts);
}

void ClientGame::showErrorMessage(const std::string &title, const std::string &message)
{
    mUIManager->showErrorMessageScreen(title, "", message);
}

// ---- sounds and effects ----

void ClientGame::playSoundEffect(U32 soundId, F32 gain)
{
    mUIManager->playSoundEffect(soundId, gain);
}

void ClientGame::playSoundEffect(U32 profile, const Point &pos, const Point &vel, F32 gain)
{
    mUIManager->playSoundEffect(profile, pos, vel, gain);
}

void ClientGame::playSoundEffect(U32 profile, const Point &pos)
{
    mUIManager->playSoundEffect(profile, pos);
}

void ClientGame::updateModuleSounds(const VtObject *ship, const Point &pos, const Point &vel,
                                    const LoadoutTracker &loadout)
{
    for (U32 module = 0; module < ModuleSoundCount; module++)
    {
        RefPtr<SoundEffect> &loop = mModuleSound[module];
        // False for a NoSound entry even while its module is active, so such a slot never starts a
        // loop.
        const bool loud = ModuleSounds[module] != NoSound && loadout.isModulePrimaryActive(S32(module));
        // A loop already held is moved along with the ship instead of being started again on each
        // update. If starting one returned null, the next update tries again.
        if (loud && loop)
            mUIManager->setMovementParams(loop, pos, vel);
        else if (loud)
            loop = mUIManager->playSoundEffect(ModuleSounds[module], pos, vel, 1);
        else if (loop)
        {
            mUIManager->stopSoundEffect(loop);
            // Without this the next activation would find the old handle and move a stopped sound
            // instead of starting a new one.
            loop = nullptr;
        }
    }
}

void ClientGame::emitSpark(const Point &pos, const Point &vel, const Color &color, U32 lifetimeMs, S32 kind)
{
    getGameUserInterface()->getFxManager().emitSpark(pos, vel, color, S32(lifetimeMs), U32(kind));
}

void ClientGame::emitExplosion(const Point &pos, F32 size, const Color *colors, U32 colorCount)
{
    getGameUserInterface()->getFxManager().emitExplosion(pos, size, colors, colorCount);
}

void ClientGame::emitBlast(const Point &pos, F32 size)
{
    getGameUserInterface()->getFxManager().emitBlast(pos, size);
}

void ClientGame::emitBurst(const Point &pos, const Point &scale, const Color &color1, const Color &color2)
{
    getGameUserInterface()->getFxManager().emitBurst(pos, scale, color1, color2);
}

void ClientGame::emitDebrisChunk(const TNL::Vector<Point> &shape, const Color &color, const Point &pos,
                                 const Point &vel, S32 lifeMs, F32 angle, F32 rotationSpeed)
{
    getGameUserInterface()->getFxManager().emitDebrisChunk(shape, color, pos, vel, lifeMs, angle, rotationSpeed);
}

void ClientGame::emitTeleportInEffect(const Point &pos, U32 type)
{
    getGameUserInterface()->getFxManager().emitTeleportInEffect(pos, type);
}

void ClientGame::emitTextEffect(const std::string &text, const Color &color, const Point &pos)
{
    getGameUserInterface()->getFxManager().emitTextEffect(text, color, pos);
}

bool ClientGame::isShowingShipCoordinates() const
{
    return getGameUserInterface()->isShowingCoordinates();
}

void ClientGame::emitShipExplosion(const Point &pos)
{
    playSoundEffect(SFXShipExplode, pos);
    // The random values are drawn into locals because C++ does not fix the order in which
    // arguments are evaluated. The first burst is flat, 0.5 to 0.9 by 0.125 to 0.275; the second
    // is nearly round, 0.9 to 1.1 both ways. With every draw at 0.5 they are 0.7 by 0.2 and 1 by
    // 1.
    const F32 a = TNL::Random::readF() * 0.4f + 0.5f;
    const F32 b = TNL::Random::readF() * 0.2f + 0.9f;
    const F32 c = TNL::Random::readF();
    const F32 d = TNL::Random::readF() * 0.2f + 0.9f;
    emitExplosion(pos, ShipExplosionSize, ShipExplosionColors, U32(ShipExplosionColorCount));
    emitBurst(pos, Point(a, c * 0.15f + 0.125f), Color(1, 1, 0.25f), Color(1, 0, 0));
    emitBurst(pos, Point(b, d), Color(1, 1, 0), Color(0, 0.75f, 0));
}

// ---- Game ----

AbstractTeam *ClientGame::getNewTeam()
{
    return new Team();
}

// Returns true when the line was dealt with, even if it produced no object, and false to leave it
// to the caller. Reads argv[0] at once, so argc must be at least 1. Keywords match in any letter
// case.
bool ClientGame::processPseudoItem(S32 argc, const char **argv, const std::string &levelFileName,
                                   GridDatabase *database, S32 id)
{
    const bool wallLine = strcasecmp(argv[0], "BarrierMaker") == 0;
    const bool polyWall = strcasecmp(argv[0], "BarrierMakerS") == 0 || strcasecmp(argv[0], "PolyWall") == 0;
    if (strcasecmp(argv[0], "Robot") == 0)
    {
        // A robot is kept as text and not built as an object: the words are joined again with
        // single spaces, so Robot, 1 and 5 become "Robot 1 5".
        std::string line = argv[0];
        for (S32 i = 1; i < argc; i++)
            line += std::string(" ") + argv[i];
        mUIManager->addRobotLine(line);
        return true;
    }
    // A bare keyword is no wall line: the level reader reports it.
    if ((!wallLine && !polyWall) || argc < 2) return false;

    // The wall reads the whole line, keyword included, as on the server (and
    // says itself that the old keyword is deprecated).
    VtObject *wall = wallLine ? static_cast<VtObject *>(new WallItem) : new PolyWall;
    // A wall needs at least two vertices. A rejected one has not been added to the game, so it is
    // deleted here, and the line still counts as handled.
    if (!wall->processArguments(argc, argv, this) || wall->getVertCount() < 2)
    {
        delete wall;
        return true;
    }
    wall->setUserAssignedId(id, false);
    wall->addToGame(this, database);
    return true;
}

void ClientGame::onConnectedToMaster()
{
    Game::onConnectedToMaster();
    mUIManager->onConnectedToMaster();
    // The room's names come anew from this connection.
    setPlayersInGlobalChat({});
    // The counterpart of the request in setLevelDatabaseId: the level's id and the master
    // connection can come in either order, and the later one triggers the request.
    if (needsLevelRating()) requestLevelRating();
    TNL::logTyped(TNL::LogConnection, "Client established connection with Master Server");
}

S32 ClientGame::getBotCount() const
{
    // Refreshes the per-team counts that the loop adds up; without it the sum could be out of
    // date.
    countTeamPlayers();
    S32 bots = 0;
    for (S32 i = 0; i < getTeamCount(); i++)
        bots += getTeam(i)->getBotCount();
    return bots;
}

void ClientGame::setLevelDatabaseId(U32 id)
{
    Game::setLevelDatabaseId(id);
    if (isConnectedToMaster() && isConnectedToServer() && needsLevelRating()) requestLevelRating();
}

void ClientGame::requestLevelRating()
{
    if (MasterServerConnection *master = getConnectionToMaster()) master->c2mRequestLevelRating(getLevelDatabaseId());
}

// ---- LocalClientGame ----

void ClientGame::enableLevelLoadDisplay()
{
    getGameUserInterface()->getLoadedLevelList().setVisible(true, false);
}

void ClientGame::serverLoadedLevel(const std::string &levelName)
{
    getGameUserInterface()->getLoadedLevelList().addLevel(levelName);
}

void ClientGame::disableLevelLoadDisplay(bool fade)
{
    getGameUserInterface()->getLoadedLevelList().setVisible(false, fade);
}

void ClientGame::renderCurrentScreen()
{
    mUIManager->renderCurrentScreen();
}

bool ClientGame::isFrameUnchanged()
{
    return mUIManager->isFrameUnchanged();
}

void ClientGame::onDisplayModeChange()
{
    // Asked for even when no screen is current, so the new mode does not keep showing an old
    // frame.
    mUIManager->redrawNextFrame();
    if (UserInterface *screen = mUIManager->getCurrentScreen()) screen->onDisplayModeChange();
}

std::string ClientGame::getMasterConnectionStatus() const
{
    MasterServerConnection *master = getConnectionToMaster();
    // Empty both without a master and once it is connected; text comes back just for the states in
    // between or after a failure.
    if (!master || master->isConnected()) return "";
    return GameConnection::getConnectionStateString(master->getConnectionState());
}

InputScreen *ClientGame::getCurrentInputScreen()
{
    return mUIManager->getCurrentScreen();
}

ScreenshotScreens *ClientGame::getScreenshotScreens()
{
    return mUIManager;
}

std::string ClientGame::getPlayerName() const
{
    // Read from the settings on each call, so a name changed there shows up at once.
    return Game::getSettings()->getPlayerName();
}

} // namespace Vyn
