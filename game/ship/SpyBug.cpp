/*
 * Gives a Burst that lies still its own rules for who may use it, what sets it off, how a level
 * line describes it and what clients learn about it. Both constructors finish in initialize, which
 * sets the type, the weapon and, where needed, the neutral team. The server writes team and
 * ownership in writeUpdate; readUpdate stores them on the client, where the team overload of
 * isVisibleToPlayer reads them.
 */
#include "game/ship/SpyBug.h"

#include "core/SharedConstants.h"
#include "core/StringUtils.h"
#include "game/ClientInfo.h"
#include "game/objects/LevelObjectClasses.h"
#include "game/objects/ObjType.h"
#include "media/render/ItemRenderers.h"
#include "tnl/tnlBitStream.h"

namespace Vyn
{

TNL_IMPLEMENT_NETOBJECT(SpyBug);
VYN_LEVEL_OBJECT_CLASS(SpyBug);

SpyBug::SpyBug() : Burst(Point(0, 0), Point(0, 0), nullptr, Radius)
{
    initialize(nullptr);
}

SpyBug::SpyBug(const Point &pos, VtObject *shooter) : Burst(pos, Point(0, 0), shooter, Radius)
{
    initialize(shooter);
}

// With a shooter the team stays as the Burst constructor left it.
void SpyBug::initialize(VtObject *shooter)
{
    setObjectTypeNumber(TypeNumber::SpyBug);
    mWeaponType = WeaponSpyBug;
    if (!shooter) setTeam(NeutralTeamIndex);
}

void SpyBug::onAddedToGame(ObjectHost *game)
{
    // Goes straight to MoveObject, passing over any version in the classes between.
    MoveObject::onAddedToGame(game);
    if (!isGhost()) setScopeAlways();
}

// ---- Who may use it ----

bool SpyBug::isVisibleToPlayer(const ClientInfo *player, bool teamGame) const
{
    if (getTeam() == NeutralTeamIndex) return true;
    if (teamGame) return player && player->getTeamIndex() == getTeam();
    // A null player gets past neither this test nor the team one, so it sees just the neutral
    // ones.
    return player && getOwner<ClientInfo>() == player;
}

bool SpyBug::isVisibleToPlayer(S32 team, bool teamGame) const
{
    if (getTeam() == NeutralTeamIndex) return true;
    if (teamGame) return team == getTeam();
    // No player is passed in to compare with the owner, so this relies on the flag readUpdate
    // stored.
    return mIsOwnedByLocalPlayer;
}

bool SpyBug::isDrawnVisible() const
{
    return getTeam() == NeutralTeamIndex || isShownToLocalPlayer();
}

// ---- Triggers ----

bool SpyBug::collide(VtObject *other)
{
    if (!isGhost() && isProjectileType(other->getObjectTypeNumber())) explode(getActualPos());
    return false;
}

void SpyBug::damageObject(DamageInfo *info)
{
    // Zero or negative amounts, and damage after the explosion, change nothing.
    if (info->damageAmount > 0 && !mExploded) explode(getActualPos());
}

// ---- Level line ----

bool SpyBug::processArguments(S32 argc, const char **argv, ObjectHost *game)
{
    // The count is tested before argv[0] is read. From the words 2 10 20 the team becomes 2 and
    // the parent reads 10 20.
    if (argc < LevelWordCount) return false;
    setTeam(Vyn::stoi(argv[0]));
    return MoveObject::processArguments(argc - 1, argv + 1, game);
}

std::string SpyBug::toLevelCode() const
{
    return appendId("SpyBug") + " " + itos(getTeam()) + " " + geomToLevelCode();
}

// ---- Network ----

U32 SpyBug::writeUpdate(TNL::GhostConnection *connection, U32 updateMask, TNL::BitStream *stream)
{
    const U32 pending = Burst::writeUpdate(connection, updateMask, stream);
    if (stream->writeFlag(updateMask & ItemIdMask))
    {
        writeTeam(stream);
        // Worked out per connection, so the owner's client can get a different flag from the
        // others. readUpdate must read team and flag in this same order.
        stream->writeFlag(isOwnedByPlayerOf(connection));
    }
    return pending;
}

void SpyBug::readUpdate(TNL::GhostConnection *connection, TNL::BitStream *stream)
{
    Burst::readUpdate(connection, stream);
    // Returns early, so anything written after this group would stay unread when the group is
    // absent.
    if (!stream->readFlag()) return;
    readTeam(stream);
    mIsOwnedByLocalPlayer = stream->readFlag();
    // Plays whenever the group arrives, not just the first time.
    if (mGame) mGame->playSoundEffect(SfxDeploy, getActualPos());
}

// ---- Drawing ----

void SpyBug::renderItem(const Point &pos)
{
    if (!mExploded) renderSpyBug(pos, getColor(), isDrawnVisible(), true);
}

void SpyBug::renderEditor(F32 scale, bool snappingToWallCorners)
{
    renderSpyBug(getPos(), getColor(), true, true);
}

// On a disc of the team colour; the letter is darker for neutral and
// hostile ones.
void SpyBug::renderDock()
{
    renderDockLetterIcon(getPos(), 'S', getColor(), Color(getTeam() < 0 ? DockLetterGreyNoTeam : ItemGrey));
}

} // namespace Vyn
