/*
 * Translates between a game type's id, class name and display name. Two constant tables share the
 * id as their index, so a new type needs an entry at the same position in both. Lookups by id
 * index directly, and lookups by text search from id 0 upwards. The returned strings are literals
 * that callers must not free.
 */
#include "game/GameTypeFace.h"

#include "tnl/tnlAssert.h"

#include <cstring>
#include <strings.h>

namespace Vyn
{

namespace
{
// The registry of game types, indexed by type id.
constexpr const char *GameTypeClassNames[GameTypeCount] = {
    "GameType",    "NexusGameType",    "RabbitGameType", "CTFGameType",         "CoreGameType",
    "HTFGameType", "RetrieveGameType", "SoccerGameType", "ZoneControlGameType",
};

constexpr const char *GameTypeDisplayNames[GameTypeCount] = {
    "Vanmatch",      "Nexus",    "Rabbit", "Capture the Flag", "Core",
    "Hold the Flag", "Retrieve", "Soccer", "Zone Control",
};
} // namespace

const char *canonicalGameTypeName(const char *name)
{
    // This word is no registered class name, so without this test it would fall through to the
    // default.
    if (strcasecmp(name, "HuntersGameType") == 0) return "NexusGameType";
    for (const char *className : GameTypeClassNames)
        if (strcasecmp(name, className) == 0) return className;
    return GameTypeClassNames[0];
}

const char *getGameTypeClassName(S32 id)
{
    TNLAssert(id >= 0 && id < GameTypeCount, "game type id out of range");
    return GameTypeClassNames[id];
}

const char *getGameTypeNameFromId(S32 id)
{
    TNLAssert(id >= 0 && id < GameTypeCount, "game type id out of range");
    return GameTypeDisplayNames[id];
}

const char *getGameTypeNameOrEmpty(S32 id)
{
    // Unlike the asserting lookups above, this accepts negative and too large ids.
    return id >= 0 && id < GameTypeCount ? GameTypeDisplayNames[id] : "";
}

const char *getGameTypeClassNameFromDisplayName(const char *displayName)
{
    for (S32 id = 0; id < GameTypeCount; id++)
        if (std::strcmp(displayName, GameTypeDisplayNames[id]) == 0) return GameTypeClassNames[id];
    return nullptr;
}

} // namespace Vyn
