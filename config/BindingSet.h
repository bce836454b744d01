// The game's bindable actions and one set of bindings: an input code for each
// action. The action names are the INI keys of the two binding sections and
// the tokens by which help texts refer to actions.
#pragma once

#include "config/InputCode.h"
#include "tnl/tnlTypes.h"

#include <array>

namespace Vyn
{

enum BindingName : TNL::S32
{
    BINDING_SELWEAPON1 = 0,
    BINDING_SELWEAPON2,
    BINDING_SELWEAPON3,
    BINDING_SELNEXTWEAPON,
    BINDING_SELNEXTWEAPON2,
    BINDING_SELPREVWEAPON,
    BINDING_SHOWCMDRMAP,
    BINDING_TEAMCHAT,
    BINDING_GLOBALCHAT,
    BINDING_QUICKCHAT,
    BINDING_COMMAND,
    BINDING_SHOWLOADOUTMENU,
    BINDING_ACTIVATEMODULE1,
    BINDING_ACTIVATEMODULE2,
    BINDING_FIRE,
    BINDING_DROPITEM,
    BINDING_VOICECHAT,
    BINDING_SHIPUP,
    BINDING_SHIPDOWN,
    BINDING_SHIPLEFT,
    BINDING_SHIPRIGHT,
    BINDING_SHOWSCOREBOARD,
    BINDING_MISSION,
    BINDING_TOGGLERATING,
    // The rest are never stored in the INI file: every start gives them their defaults.
    BINDING_HELP,
    BINDING_OUTOFGAMECHAT,
    BINDING_FPS,
    BINDING_DIAG,
    BINDING_LOAD_PRESET_1,
    BINDING_LOAD_PRESET_2,
    BINDING_LOAD_PRESET_3,
    BINDING_SAVE_PRESET_1,
    BINDING_SAVE_PRESET_2,
    BINDING_SAVE_PRESET_3,
    BINDING_TEAM_EDITOR,
    BINDING_GAME_PARAMETER_EDITOR,

    BINDING_COUNT = 36,
};

// Actions 0 to BINDING_INI_COUNT - 1 are read from and written to the INI file.
constexpr TNL::S32 BINDING_INI_COUNT = 24;

// One row of the action table.
struct BindingInfo
{
    const char *name;      // INI key and help-text token
    InputCode defaultCode; // keyboard-and-mouse default, and the default of every set
    InputCode
        joystickDefault; // default when the joystick section lacks the key; KEY_NONE past the INI actions
};

// The row of an action; nullptr outside 0 to BINDING_COUNT - 1.
const BindingInfo *getBindingInfo(TNL::S32 binding);

class BindingSet
{
  public:
    BindingSet(); // every action at its default code
    virtual ~BindingSet();
    BindingSet(const BindingSet &) = default;
    BindingSet &operator=(const BindingSet &) = default;

    // KEY_NONE for an index outside 0 to BINDING_COUNT - 1.
    InputCode getBinding(TNL::S32 binding) const;
    // An index outside 0 to BINDING_COUNT - 1 changes nothing.
    void setBinding(TNL::S32 binding, InputCode code);

    // True when any action is bound to a keypad key.
    bool hasKeypad() const;

  private:
    std::array<InputCode, BINDING_COUNT> mCodes;
};

} // namespace Vyn
