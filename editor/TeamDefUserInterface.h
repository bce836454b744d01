// "Configure Teams", the editor's team screen (F2, or MANAGE TEAMS in the
// editor menu): one to nine teams, each named in place and coloured from
// nine presets or by hundredths. Edits act on the level's teams at once;
// on leaving, the editor compares them with the teams it had when the
// screen opened and marks the level changed only when they differ.
// Made on first use and kept. Main thread only.
#pragma once

#include "client/ui/SymbolString.h"
#include "client/ui/UserInterface.h"
#include "core/Timer.h"

#include <string>

namespace Vyn
{

class EditorTeam;
class EditorUserInterface;

inline constexpr const char *TeamDefTitle = "Configure Teams";
inline constexpr const char *OneTeamLeftText = "There must be at least one team";
inline constexpr const char *TooManyTeamsText = "Too many teams for this interface";

class TeamDefUserInterface : public UserInterface
{
  public:
    static constexpr U32 MessageMs = 4000;
    static constexpr U32 MessageFadeMs = 1000;
    static constexpr S32 MaxTeamsShown = 9;
    static constexpr F32 ColorStep = 0.01f;
    static constexpr S32 FirstTeamY = 167;
    static constexpr S32 TeamRowHeight = 31;
    static constexpr S32 TeamTextSize = 19;

    explicit TeamDefUserInterface(UIClientGame *game);
    ~TeamDefUserInterface() override;

    void render() override;
    void idle(U32 timeDelta) override;
    // Team 0 selected, no editing; the editor keeps a copy of the teams.
    void onActivate() override;
    bool onKeyDown(InputCode code) override;
    void onTextInput(char ch) override;
    void onMouseMoved() override;

    S32 getSelectedIndex() const { return mSelectedIndex; }
    bool isEditing() const { return mEditing; }
    const std::string &getMessage() const { return mMessage; }
    // "Team 1: Blue  (0, 0, 100)": the colour in hundredths, halves up.
    static std::string teamLine(S32 index, const std::string &name, const Color &color);

  private:
    EditorUserInterface *editor() const;
    EditorTeam *selectedTeam() const;
    // Teams read from a level file become editor teams, whose names can be typed.
    void makeEditorTeams();
    void setMessage(const std::string &text);
    void selectPreset(S32 preset);
    void setTeamsFromPresets(S32 count);
    void alterColor(InputCode code);
    void removeSelectedTeam();
    void insertTeam();
    void moveSelection(S32 delta);
    void leave();

    S32 mSelectedIndex = 0;
    bool mEditing = false;
    std::string mMessage;
    Timer mMessageTimer{MessageMs};
    UI::SymbolStringSet mTopInstructions;
    UI::SymbolStringSet mBottomInstructions;
};

} // namespace Vyn
