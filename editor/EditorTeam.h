// The editor's kind of team: its name lives in a line editor so that the
// team screen can type it in place. Main thread only.
#pragma once

#include "client/ui/LineEditor.h"
#include "game/Team.h"

#include <array>

namespace Vyn
{

struct TeamPreset
{
    const char *name;
    F32 red, green, blue;
};

constexpr S32 TeamPresetCount = 9;
// In the order the team screen's digit keys pick them; preset 0 is the team
// a level without teams gets.
extern const std::array<TeamPreset, TeamPresetCount> TeamPresets;

class EditorTeam : public AbstractTeam
{
  public:
    static constexpr S32 MaxNameLength = 32;

    EditorTeam();
    explicit EditorTeam(const TeamPreset &preset);

    void setName(const char *name) override; // cut to MaxNameLength
    StringTableEntry getName() const override;
    S32 getBotCount() const override { return 0; }

    LineEditor &getLineEditor() { return mNameEditor; }

  private:
    LineEditor mNameEditor;
};

} // namespace Vyn
