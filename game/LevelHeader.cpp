/*
 * Picks the header fields out of raw level text by cutting it into lines at control characters and
 * matching each line's first word. Scanning stops once all five fields are set; until then a later
 * line overrides an earlier one with the same key.
 */
#include "game/LevelHeader.h"

#include "core/StringUtils.h"

#include <algorithm>

namespace Vyn
{

namespace
{
// Shorter lines cannot hold a key and a value.
constexpr size_t MinHeaderLineLength = 6;

bool isComplete(const LevelHeader &header)
{
    return header.gameTypeWord && header.levelName && header.minPlayers && header.maxPlayers &&
           header.scriptFileName;
}

void examineHeaderLine(const std::string &line, LevelHeader &header)
{
    const Words words = parseString(line);
    if (words.empty()) return;
    const std::string &key = words[0];

    // The substring is enough, and it is tested before the word count because a game-type line may
    // have no arguments.
    if (key.find("GameType") != std::string::npos)
    {
        header.gameTypeWord = key;
        return;
    }
    if (words.size() < 2) return;

    if (key == "LevelName")
        header.levelName = dropControlBytes(concatenate(words, 1)); // shown to every level changer
    else if (key == "MinPlayers")
        header.minPlayers = Vyn::stoi(words[1]);
    else if (key == "MaxPlayers")
        header.maxPlayers = Vyn::stoi(words[1]);
    else if (key == "Script")
        header.scriptFileName = words[1];
}
} // namespace

LevelHeader readLevelHeaderText(const char *text, U32 length)
{
    length = std::min(length, LevelHeaderScanBytes);
    LevelHeader header;
    U32 lineStart = 0;
    for (U32 i = 0; i < length && !isComplete(header); i++)
    {
        // Without the cast, bytes from 0x80 up would be negative where char is signed and would
        // end the line.
        if (static_cast<unsigned char>(text[i]) >= ' ') continue;
        if (i - lineStart >= MinHeaderLineLength)
            examineHeaderLine(std::string(text + lineStart, i - lineStart), header);
        lineStart = i + 1;
    }
    return header;
}

} // namespace Vyn
