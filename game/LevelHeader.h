// What the first lines of a level's text say about the level, read without
// loading it: the game-type word, LevelName, MinPlayers, MaxPlayers and the
// Script line's first word. Both the server's level list and the level
// transfers of the game connection read headers this way. Stateless.
#pragma once

#include "tnl/tnlTypes.h"

#include <optional>
#include <string>

namespace Vyn
{
using TNL::S32;
using TNL::U32;

// Only the start of a level file is scanned for its header.
constexpr U32 LevelHeaderScanBytes = 4096;

// Each field is set only when its line was seen.
struct LevelHeader
{
    std::optional<std::string> gameTypeWord; // the line's first word, e.g. "CTFGameType"
    std::optional<std::string> levelName;
    std::optional<S32> minPlayers;
    std::optional<S32> maxPlayers;
    std::optional<std::string> scriptFileName;
};

// Scans the first length bytes (at most LevelHeaderScanBytes). Any control
// character ends a line; lines of 5 characters or fewer are skipped, and so
// is text after the last control character.
LevelHeader readLevelHeaderText(const char *text, U32 length);

} // namespace Vyn
