// Choosing the next level in two steps: the level types of the server's
// level list (plus all levels, and the player's own level files for upload
// when the server takes uploads), then the levels of the chosen type, which
// the player can jump through by typing the first letters of a name. The
// choice goes to the server, which checks the player's right to it. Main
// thread only.
#pragma once

#include "client/ui/MenuUserInterface.h"
#include "core/Timer.h"

#include <string>
#include <vector>

namespace Vyn
{

struct ServerLevelEntry;

inline constexpr const char *AllLevelsCategory = "All Levels";
inline constexpr const char *UploadLevelsCategory = "UPLOAD LEVELS";
inline constexpr const char *UploadFailedText = "!!! Can't upload level: unable to read file";
constexpr U32 LevelSearchMs = 1000; // typed letters are forgotten after this

// The item indices, unsigned: the top bit marks the two special types and
// the player's own level files.
constexpr U32 LocalLevelBit = 0x80000000u;
constexpr U32 AllLevelsIndex = LocalLevelBit + 1;
constexpr U32 UploadLevelsIndex = LocalLevelBit + 2;

// The game type's name of a level of the server's list; "" for a type the
// client does not know.
std::string getLevelTypeName(const ServerLevelEntry &level);

class LevelMenuUserInterface : public MenuUserInterface
{
  public:
    explicit LevelMenuUserInterface(UIClientGame *game);

    void onActivate() override;
    void onEscape() override;
};

class LevelMenuSelectUserInterface : public MenuUserInterface
{
  public:
    explicit LevelMenuSelectUserInterface(UIClientGame *game);

    void onActivate() override;
    // Forgets the typed letters once the search time runs out.
    void idle(U32 timeDelta) override;
    // Letters, digits, punctuation and Space select by name.
    bool processMenuSpecificKeys(InputCode code) override;
    void onEscape() override;

    void setCategory(const std::string &category) { mCategory = category; }
    const std::string &getCategory() const { return mCategory; }
    const std::string &getSearchText() const { return mSearchText; }
    const std::vector<std::string> &getLocalLevels() const { return mLocalLevels; }
    // The item's choice: an upload of the player's file, or a level change.
    void chooseLevel(U32 index);

  private:
    void warpPointerToSelection();

    std::vector<std::string> mLocalLevels;
    Timer mSearchTimer;
    std::string mSearchText;
    std::string mCategory;
};

} // namespace Vyn
