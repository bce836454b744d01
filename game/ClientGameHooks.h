// What shared game code asks of the client game alone: its server browser,
// its screens and view, its helper menus and help items. The client game
// implements it and hands itself to its Game base (Game::setClientHooks); a
// server game has none, so shared code asks only where Game::getClientHooks
// is not null. Each default does nothing. Main thread only.
#pragma once

#include "core/Color.h"
#include "core/Point.h"
#include "tnl/tnlAddress.h"
#include "tnl/tnlByteBuffer.h"
#include "tnl/tnlNonce.h"
#include "tnl/tnlStringTable.h"
#include "tnl/tnlTypes.h"
#include "tnl/tnlVector.h"

#include <string>

namespace Vyn
{
using TNL::F32;
using TNL::S32;
using TNL::U32;

class ClientInfo;
class LoadoutTracker;
class SoundEffect;
class VtObject;

class ClientGameHooks
{
  public:
    virtual ~ClientGameHooks() = default;

    // A server answered a ping / a query (the server browser listens).
    virtual void gotPingResponse(const TNL::Address &address, const TNL::Nonce &nonce, U32 token) {}
    virtual void gotQueryResponse(const TNL::Address &address, const TNL::Nonce &nonce, const char *name,
                                  const char *description, U32 playerCount, U32 maxPlayers, U32 botCount,
                                  bool dedicated, bool test, bool passwordRequired)
    {
    }
    virtual void displayMessage(const Color &color, const char *format, ...) TNL_PRINTF(3, 4) {}
    // The local player's record.
    virtual ClientInfo *getLocalRemoteClientInfo() const { return nullptr; }
    // Closes the engineer helper menu when it is the active helper.
    virtual void quitEngineerHelper() {}
    // The play screen's view.
    virtual Point worldToScreenPoint(const Point &point, S32 canvasWidth, S32 canvasHeight) const
    {
        return Point(0, 0);
    }
    virtual F32 getCommanderZoomFraction() const { return 0; }
    virtual void renderBasicInterfaceOverlay() {}
    virtual void emitTextEffect(const std::string &text, const Color &color, const Point &pos) {}
    // The player name of the settings.
    virtual std::string getPlayerName() const { return ""; }
    // The help items' highlight value.
    virtual F32 getObjectiveArrowHighlightAlpha() const { return 0; }

    // ---- What the game type tells of the game ----

    // A player's record arrived: it joins the client list (and is the local
    // player's when isLocalClient); showMessage shows the welcome or the
    // join line, playAlert plays the player-joined sound.
    virtual void onPlayerJoined(ClientInfo *clientInfo, bool isLocalClient, bool playAlert, bool showMessage)
    {
    }
    // The named player's record leaves the client list, with the leave line
    // and sound.
    virtual void onPlayerQuit(const TNL::StringTableEntry &name) {}
    // The level's information arrived; a new level's screens get ready.
    virtual void onLevelInfoReceived(bool engineerEnabled) {}
    // The initial sync is complete: the level is ready to play.
    virtual void onSyncComplete() {}
    virtual void onGameOver() {}
    // The game type's ghost left (level change, disconnection).
    virtual void onGameTypeRemoved() {}

    // ---- What players say ----

    // A chat line to everybody (global) or to the local player's team.
    virtual void displayChat(const TNL::StringTableEntry &senderName, const char *message, bool global) {}
    // A private message; the local player sent it, receives it, or both.
    virtual void displayPrivateChat(const TNL::StringTableEntry &fromName, const TNL::StringTableEntry &toName,
                                    const char *message)
    {
    }
    virtual void displayAnnouncement(const std::string &message) {}
    // Encoded voice frames of the named player, to be decoded and played.
    virtual void playVoice(const TNL::StringTableEntry &senderName, TNL::ByteBuffer *voice) {}
    // Decoded voice samples, queued behind what the voice effect holds.
    virtual void queueVoiceBuffer(SoundEffect *effect, const TNL::RefPtr<TNL::ByteBuffer> &samples) {}

    // ---- Effects, sounds and displays of ships and shots ----

    // A spark explosion of the size in colours picked from the list.
    virtual void emitExplosion(const Point &pos, F32 size, const Color *colors, U32 colorCount) {}
    // A ring of sparks and line sparks of the size (grenades, mines, seekers).
    virtual void emitBlast(const Point &pos, F32 size) {}
    // A burst of sparks of the two colours, spread by scale (engineered items).
    virtual void emitBurst(const Point &pos, const Point &scale, const Color &color1, const Color &color2) {}
    // One tumbling piece of wreckage of the shape (points about its centre).
    virtual void emitDebrisChunk(const TNL::Vector<Point> &shape, const Color &color, const Point &pos,
                                 const Point &vel, S32 lifeMs, F32 angle, F32 rotationSpeed)
    {
    }

    // The ship-explosion sound and sparks.
    virtual void emitShipExplosion(const Point &pos) {}
    // Type 1: a ship spawning.
    virtual void emitTeleportInEffect(const Point &pos, U32 type) {}
    // One looping sound per module type that is primary-active in the
    // loadout, at the ship; the ship's other module sounds stop.
    virtual void updateModuleSounds(const VtObject *ship, const Point &pos, const Point &vel,
                                    const LoadoutTracker &loadout)
    {
    }
    // The local ship's new loadout and active weapon slot, for the displays.
    virtual void showNewLoadout(const LoadoutTracker &loadout) {}
    virtual void showActiveWeapon(S32 index) {}
    // The local player's ship ghost arrived.
    virtual void ownShipArrived() {}
    // Ships show their coordinates (switched by a chat command).
    virtual bool isShowingShipCoordinates() const { return false; }
};

} // namespace Vyn
