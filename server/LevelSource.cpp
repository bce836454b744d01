/*
 * Keeps a list of level records, completes them from the head of each level's text and later loads
 * a chosen level in full into a game. The base class holds and walks the list, while the two
 * sources differ in where the text comes from: files in folders, or one string in memory. The
 * header pass drops records it cannot read, which shifts the later indexes, so an index taken
 * before that pass may name another level after it. A successful load returns an MD5 hash of the
 * level.
 */
#include "server/LevelSource.h"

#include "config/FolderManager.h"
#include "core/FileUtils.h"
#include "core/Md5Wrapper.h"
#include "game/Game.h"
#include "game/LevelHeader.h"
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
S32 gameTypeIdOf(const char *word)
{
    // A temporary object is created just to ask its type id, and the unique_ptr frees it on
    // return. A null object or one that is not a GameType gives 0.
    std::unique_ptr<TNL::Object> object(TNL::NetClassRep::createByName(canonicalGameTypeName(word)));
    const GameType *gameType = dynamic_cast<const GameType *>(object.get());
    return gameType ? gameType->getGameTypeId() : 0;
}
} // namespace

const char *LevelInfo::getLevelTypeName() const
{
    return getGameTypeNameOrEmpty(gameType);
}

// Only fields present in the header are written, so the others keep the values the record came
// with.
void readLevelHeader(const char *text, U32 length, LevelInfo &info)
{
    const LevelHeader header = readLevelHeaderText(text, length);
    if (header.gameTypeWord) info.gameType = gameTypeIdOf(header.gameTypeWord->c_str());
    if (header.levelName) info.levelName = header.levelName->c_str();
    if (header.minPlayers) info.minPlayers = *header.minPlayers;
    if (header.maxPlayers) info.maxPlayers = *header.maxPlayers;
    if (header.scriptFileName) info.scriptFileName = *header.scriptFileName;

    // Last, so that a name given by the level wins over the file name.
    if (info.levelName.isNull()) info.levelName = info.fileName.c_str();
}

std::string LevelSource::getLevelFileName(S32 index) const
{
    if (index < 0 || index >= mLevels.size()) return "";
    return mLevels[index].fileName;
}

std::pair<S32, bool> LevelSource::addLevel(const LevelInfo &info)
{
    // A duplicate needs both the same file name and the same folder. It yields the existing index
    // and false, and the list stays unchanged.
    for (S32 i = 0; i < mLevels.size(); i++)
        if (mLevels[i].fileName == info.fileName && mLevels[i].folder == info.folder) return {i, false};
    mLevels.push_back(info);
    return {mLevels.size() - 1, true};
}

// True when at least one record was readable, so an empty list gives false. With three records and
// the second unreadable, i runs 0, 1, 1 and the loop ends at the new size of 2.
bool LevelSource::readAllLevelInfos()
{
    bool anyRead = false;
    for (S32 i = 0; i < mLevels.size();)
    {
        // Refers into mLevels, so it must not be used once removeLevel has run.
        const LevelInfo &info = mLevels[i];
        if (readLevelInfo(findLevelFileInFolder(info.folder, info.fileName), i))
        {
            anyRead = true;
            i++;
        }
        else
            removeLevel(i); // the next record takes this index
    }
    return anyRead;
}

std::vector<std::string> LevelSource::findAllLevelFilesInFolder(const std::string &folder)
{
    // The qualifier picks the free function; without it this member would call itself forever.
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

// The index must be valid, as it is not checked here. An empty result means the level was not
// found or not loaded.
std::string FolderLevelSource::loadLevelInto(S32 index, Game *game, GridDatabase *database)
{
    const LevelInfo &info = mLevels[index];
    const std::string path = findLevelFileInFolder(info.folder, info.fileName);
    if (path.empty())
    {
        TNL::logAnyType("Unable to find level file \"%s\".  Skipping...",
                        TNL::escapeControlBytes(info.fileName).c_str());
        return "";
    }
    if (!game->loadLevelFromFile(path, database))
    {
        TNL::logAnyType("Unable to process level file \"%s\".  Skipping...",
                        TNL::escapeControlBytes(info.fileName).c_str());
        return "";
    }
    return md5wrapper().hashFile(path);
}

std::string FolderLevelSource::getSourceDescription(S32 index) const
{
    return "levelfile \"" + mLevels[index].fileName + "\"";
}

// ---- StringLevelSource ----

StringLevelSource::StringLevelSource(const std::string &levelText) : mLevelText(levelText)
{
    // The single record makes the text count as one level. The methods below ignore the index,
    // since there is only one text.
    mLevels.push_back(LevelInfo());
}

bool StringLevelSource::readLevelInfo(const std::string &, LevelInfo &info)
{
    // Capped at the same number of bytes as the file source reads for a header.
    readLevelHeader(mLevelText.data(), U32(std::min<size_t>(mLevelText.size(), LevelHeaderScanBytes)), info);
    return true;
}

std::string StringLevelSource::loadLevelInto(S32, Game *game, GridDatabase *database)
{
    game->parseLevelText(mLevelText, database, "");
    return md5wrapper().hashString(mLevelText);
}

std::string StringLevelSource::getSourceDescription(S32) const
{
    return "string input (" + std::to_string(mLevelText.size()) + " chars)";
}

bool isValidLevelDatabaseId(U32 id)
{
    return id != 0;
}

} // namespace Vyn
