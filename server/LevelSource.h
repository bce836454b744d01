// The ordered list of levels a server can play. Each level is described by a
// LevelInfo filled from the level's header before it is ever played; the
// source loads a level into a game when its turn comes. FolderLevelSource
// serves the ".level" files of one folder. Held by shared pointers.
// Main thread only.
#pragma once

#include "game/LevelHeader.h"
#include "tnl/tnlStringTable.h"
#include "tnl/tnlTypes.h"
#include "tnl/tnlVector.h"

#include <string>
#include <utility>
#include <vector>

namespace Vyn
{
using TNL::S32;
using TNL::StringTableEntry;
using TNL::U32;

class Game;
class GridDatabase;

struct LevelInfo
{
    LevelInfo() = default;
    LevelInfo(const std::string &fileName, const std::string &folder) : fileName(fileName), folder(folder) {}
    LevelInfo(const StringTableEntry &levelName, S32 gameType) : levelName(levelName), gameType(gameType) {}
    virtual ~LevelInfo() = default;
    LevelInfo(const LevelInfo &) = default;
    LevelInfo &operator=(const LevelInfo &) = default;

    // The display name of gameType ("Capture the Flag"); "" for an id no
    // game type has.
    const char *getLevelTypeName() const;

    std::string fileName; // as listed, e.g. "arena.level"
    std::string folder;
    std::string scriptFileName; // first word of the Script line
    StringTableEntry levelName; // never empty after a scan: falls back to fileName
    S32 gameType = 0;           // game-type id
    S32 minPlayers = 0;
    S32 maxPlayers = 0; // 0 or less: no upper limit
};

// The header's lines (see readLevelHeaderText) into info; fields whose line
// is missing keep their values.
void readLevelHeader(const char *text, U32 length, LevelInfo &info);

class LevelSource
{
  public:
    LevelSource() = default;
    virtual ~LevelSource() = default;
    LevelSource(const LevelSource &) = delete;
    LevelSource &operator=(const LevelSource &) = delete;

    // Fills info from the level's header; false when it cannot be read.
    virtual bool readLevelInfo(const std::string &path, LevelInfo &info) = 0;
    // Loads level index into the game; the level's content hash, or "" on failure.
    virtual std::string loadLevelInto(S32 index, Game *game, GridDatabase *database) = 0;
    // How the level is named in log lines.
    virtual std::string getSourceDescription(S32 index) const = 0;
    // Whether hosting may start with an empty level-folder setting.
    virtual bool allowsEmptyLevelFolder() const = 0;

    S32 getLevelCount() const { return mLevels.size(); }
    // index must be valid.
    const LevelInfo &getLevelInfo(S32 index) const { return mLevels[index]; }
    std::string getLevelName(S32 index) const { return mLevels[index].levelName.getString(); }
    S32 getLevelType(S32 index) const { return mLevels[index].gameType; }
    // "" for an index outside the list.
    std::string getLevelFileName(S32 index) const;

    bool readLevelInfo(const std::string &path, S32 index) { return readLevelInfo(path, mLevels[index]); }
    void removeLevel(S32 index) { mLevels.erase(index); }
    // (index, true) for a new record; (the existing index, false) when one
    // with the same file name and folder is there.
    std::pair<S32, bool> addLevel(const LevelInfo &info);
    // Reads every record's header from its file in its folder; a record that
    // cannot be read is dropped. True when at least one was read.
    bool readAllLevelInfos();

    // The ".level" files of folder, sorted ignoring case; an unreadable
    // folder is logged and gives none.
    static std::vector<std::string> findAllLevelFilesInFolder(const std::string &folder);

  protected:
    TNL::Vector<LevelInfo> mLevels;
};

class FolderLevelSource : public LevelSource
{
  public:
    // One record per name, in the order given.
    FolderLevelSource(const std::vector<std::string> &fileNames, const std::string &folder);

    using LevelSource::readLevelInfo;
    bool readLevelInfo(const std::string &path, LevelInfo &info) override;
    // The MD5 digest of the file ("-1" when it cannot be read for hashing).
    std::string loadLevelInto(S32 index, Game *game, GridDatabase *database) override;
    std::string getSourceDescription(S32 index) const override;
    bool allowsEmptyLevelFolder() const override { return false; }
};

// One level held as text in memory, with one record.
class StringLevelSource : public LevelSource
{
  public:
    explicit StringLevelSource(const std::string &levelText);

    using LevelSource::readLevelInfo;
    // The path is not used: the header is the start of the text.
    bool readLevelInfo(const std::string &path, LevelInfo &info) override;
    // The MD5 digest of the text.
    std::string loadLevelInto(S32 index, Game *game, GridDatabase *database) override;
    std::string getSourceDescription(S32 index) const override;
    bool allowsEmptyLevelFolder() const override { return true; }

  private:
    std::string mLevelText;
};

// Whether the level has a level-database id (0 means none): such a level is
// updated in the database rather than uploaded anew.
bool isValidLevelDatabaseId(U32 id);

} // namespace Vyn
