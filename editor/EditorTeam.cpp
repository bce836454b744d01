/*
 * Holds the preset team table and builds teams whose name setName and getName pass through the
 * line editor, while the color goes to the base class.
 */
#include "editor/EditorTeam.h"

#include <string>

namespace Vyn
{

const std::array<TeamPreset, TeamPresetCount> TeamPresets = {{
    {"Blue", 0, 0, 1},
    {"Red", 1, 0, 0},
    {"Yellow", 1, 1, 0},
    {"Green", 0, 1, 0},
    {"Pink", 1, 0.45f, 0.875f},
    {"Orange", 1, 0.67f, 0},
    {"Lilac", 0.79f, 0.5f, 0.96f},
    {"LightBlue", 0.45f, 0.875f, 1},
    {"Ruby", 0.67f, 0, 0},
}};

EditorTeam::EditorTeam() : mNameEditor(MaxNameLength) {}

EditorTeam::EditorTeam(const TeamPreset &preset) : mNameEditor(MaxNameLength)
{
    setName(preset.name);
    setColor(preset.red, preset.green, preset.blue);
}

void EditorTeam::setName(const char *name)
{
    // name must not be null, as std::string reads it; 40 characters become the first 32.
    mNameEditor.setString(std::string(name).substr(0, MaxNameLength));
}

StringTableEntry EditorTeam::getName() const
{
    return StringTableEntry(mNameEditor.getString().c_str());
}

} // namespace Vyn
