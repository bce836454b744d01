// The level editor's "Game Parameters Menu": the level's game type, the file
// name the level is saved under, and the game type's level parameters, all
// on one page. Choosing another game type replaces the level's game type at
// once; items of parameters are kept by key while the screen exists, so a
// value typed before a switch survives it. Leaving (Esc) writes every value
// back and marks the level changed only when its header text changed.
//
// Made by the screen manager on first use and kept. Main thread only.
#pragma once

#include "client/ui/MenuUserInterface.h"

#include <map>
#include <string>
#include <vector>

namespace Vyn
{

class EditorUserInterface;
class GameType;

class GameParamUserInterface : public MenuUserInterface
{
  public:
    static constexpr S32 ItemTextSize = 18;
    static constexpr S32 ItemGap = 12;
    static constexpr S32 FileNameMaxLength = 128;

    explicit GameParamUserInterface(UIClientGame *game);
    ~GameParamUserInterface() override;

    // Fresh items for the current game type's keys, the header remembered.
    void onActivate() override;
    S32 getTextSize(S32 size) const override { return ItemTextSize; }
    S32 getGap(S32 size) const override { return ItemGap; }
    void onEscape() override;

    // The game-type toggle chose the option at index.
    void changeGameType(S32 index);

    // The game types' display names, sorted ignoring case; built once.
    static const std::vector<std::string> &getGameTypeNames();

  private:
    void buildMenu();
    EditorUserInterface &editor() const;
    GameType *gameType() const;

    std::string headerAtActivation;
    std::map<std::string, MenuItemPtr> itemsByKey;
};

} // namespace Vyn
