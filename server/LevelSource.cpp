#include "server/LevelSource.h"

#include "config/FolderManager.h"
#include "core/FileUtils.h"
#include "core/Md5Wrapper.h"
#include "core/StringUtils.h"
#include "game/Game.h"
#include "game/gametypes/GameType.h"
#include "tnl/tnlLog.h"
#include "tnl/tnlNetBase.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace Vyn
{

namespace
{
// Shorter lines cannot hold a key and a value.
constexpr size_t MinHeaderLineLength = 6;

S32 gameTypeIdOf(const char *word)
{
    std::unique_ptr<TNL::Object> object(TNL::NetClassRep::createByName(canonicalGameTypeName(word)));
    const GameType *gameType = dynamic_cast<const GameType *>(object.get());
    return gameType ? gameType->getGameTypeId() : 0;
}

struct HeaderSeen
{
    bool gameType = false;
    bool levelName = false;
    bool minPlayers = false;
    bool maxPlayers = false;
    bool script = false;

    bool all() const { return gameType && levelName && minPlayers && maxPlayers && script; }
};

void examineHeaderLine(const std::string &line, LevelInfo &info, HeaderSeen &seen)
{
    const Words words = parseString(line);
    if (words.empty()) return;
    const std::string &key = words[0];

    if (key.find("GameType") != std::string::npos)
    {
        info.gameType = gameTypeIdOf(key.c_str());
        seen.gameType = true;
        return;
    }
    if (words.size() < 2) return;

    if (key == "LevelName")
    {
        info.levelName = concatenate(words, 1).c_str();
        seen.levelName = true;
    }
    else if (key == "MinPlayers")
    {
        info.minPlayers = Vyn::stoi(words[1]);
        seen.minPlayers = true;
    }
    else if (key == "MaxPlayers")
    {
        info.maxPlayers = Vyn::stoi(words[1]);
        seen.maxPlayers = true;
    }
    else if (key == "Script")
    {
        info.scriptFileName = words[1];
        seen.script = true;
    }
}
} // namespace

void readLevelHeader(const char *text, U32 length, LevelInfo &info)
{
    length = std::min(length, LevelHeaderScanBytes);
    HeaderSeen seen;
    U32 lineStart = 0;
    for (U32 i = 0; i < length && !seen.all(); i++)
    {
        if (static_cast<unsigned char>(text[i]) >= ' ') continue;
        if (i - lineStart >= MinHeaderLineLength)
            examineHeaderLine(std::string(text + lineStart, i - lineStart), info, seen);
        lineStart = i + 1;
    }

    if (info.levelName.isNull()) info.levelName = info.fileName.c_str();
}

std::string LevelSource::getLevelFileName(S32 index) const
{
    if (index < 0 || index >= mLevels.size()) return "";
    return mLevels[index].fileName;
}

std::pair<S32, bool> LevelSource::addLevel(const LevelInfo &info)
{
    for (S32 i = 0; i < mLevels.size(); i++)
        if (mLevels[i].fileName == info.fileName && mLevels[i].folder == info.folder) return {i, false};
    mLevels.push_back(info);
    return {mLevels.size() - 1, true};
}

std::vector<std::string> LevelSource::findAllLevelFilesInFolder(const std::string &folder)
{
    return Vyn::findAllLevelFilesInFolder(folder);
}

FolderLevelSource::FolderLevelSource(const std::vector<std::string> &fileNames, const std::string &folder)
{
    for (const std::string &name : fileNames)
        mLevels.push_back(LevelInfo(name, folder));
}

bool FolderLevelSource::readLevelInfo(const std::string &path, LevelInfo &info)
{
    // Only a regular file: a FIFO would stall the scan, a device never end the level.
    std::string head;
    if (path.empty() || !readFile(path, head, LevelHeaderScanBytes))
    {
        TNL::logTyped(TNL::LogWarning, "Could not load level %s [%s].  Skipping...",
                      TNL::escapeControlBytes(info.fileName).c_str(), TNL::escapeControlBytes(path).c_str());
        return false;
    }
    readLevelHeader(head.data(), U32(head.size()), info);
    return true;
}

std::string FolderLevelSource::loadLevelInto(S32 index, Game *game, GridDatabase *database)
{
    const LevelInfo &info = mLevels[index];
    const std::string path = findLevelFileInFolder(info.folder, info.fileName);
    if (path.empty())
    {
        TNL::logAnyType("Unable to find level file \"%s\".  Skipping...", info.fileName.c_str());
        return "";
    }
    if (!game->loadLevelFromFile(path, database))
    {
        TNL::logAnyType("Unable to process level file \"%s\".  Skipping...", info.fileName.c_str());
        return "";
    }
    return md5wrapper().hashFile(path);
}

std::string FolderLevelSource::getSourceDescription(S32 index) const
{
    return "levelfile \"" + mLevels[index].fileName + "\"";
}

} // namespace Vyn
