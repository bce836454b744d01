/*
 * Keeps the fixed table of action names with their default codes, and looks up both that table and
 * a set's own array of codes. A new set copies the default code of each row; later changes touch
 * that set alone, never the table. The action number indexes both arrays, and every access by a
 * caller's number passes one range check, so a bad number gives a null pointer, KEY_NONE or no
 * change.
 */
#include "config/BindingSet.h"

#include "config/InputCodeManager.h"

namespace Vyn
{
using TNL::S32;

namespace
{

// Rows are found by position, so their order must be that of BindingName: BINDING_FIRE is 14 and
// Fire is the fifteenth row. A row too few would still compile and leave a null name at the end.
constexpr BindingInfo Bindings[BINDING_COUNT] = {
    {"SelWeapon1", KEY_1, KEY_1},
    {"SelWeapon2", KEY_2, KEY_2},
    {"SelWeapon3", KEY_3, KEY_3},
    {"SelNextWeapon", KEY_E, BUTTON_1},
    {"SelNextWeapon2", MOUSE_WHEEL_UP, MOUSE_WHEEL_UP},
    {"SelPrevWeapon", MOUSE_WHEEL_DOWN, MOUSE_WHEEL_DOWN},
    {"ShowCmdrMap", KEY_C, BUTTON_2},
    {"TeamChat", KEY_T, KEY_T},
    {"GlobalChat", KEY_G, KEY_G},
    {"QuickChat", KEY_V, BUTTON_3},
    {"Command", KEY_SLASH, KEY_SLASH},
    {"ShowLoadoutMenu", KEY_Z, BUTTON_4},
    {"ActivateModule1", KEY_SPACE, BUTTON_7},
    {"ActivateModule2", MOUSE_RIGHT, BUTTON_6},
    {"Fire", MOUSE_LEFT, MOUSE_LEFT},
    {"DropItem", KEY_B, KEY_B},
    {"VoiceChat", KEY_R, KEY_R},
    {"ShipUp", KEY_W, KEY_UP},
    {"ShipDown", KEY_S, KEY_DOWN},
    {"ShipLeft", KEY_A, KEY_LEFT},
    {"ShipRight", KEY_D, KEY_RIGHT},
    {"ShowScoreboard", KEY_TAB, BUTTON_5},
    {"Mission", KEY_F2, KEY_F2},
    {"ToggleRating", KEY_EQUALS, KEY_EQUALS},
    {"Help", KEY_F1, KEY_NONE},
    {"OutOfGameChat", KEY_F5, KEY_NONE},
    {"FPS", KEY_F6, KEY_NONE},
    {"Diagnostics", KEY_F7, KEY_NONE},
    {"LoadLoadoutPreset1", KEY_ALT_1, KEY_NONE},
    {"LoadLoadoutPreset2", KEY_ALT_2, KEY_NONE},
    {"LoadLoadoutPreset3", KEY_ALT_3, KEY_NONE},
    {"SaveLoadoutPreset1", KEY_CTRL_1, KEY_NONE},
    {"SaveLoadoutPreset2", KEY_CTRL_2, KEY_NONE},
    {"SaveLoadoutPreset3", KEY_CTRL_3, KEY_NONE},
    {"TeamEditor", KEY_F2, KEY_NONE}, // shares F2 with Mission: one acts in the game, the other in the editor
    {"GameParameterEditor", KEY_F3, KEY_NONE},
};

bool isBinding(S32 binding)
{
    return binding >= 0 && binding < BINDING_COUNT;
}

} // namespace

const BindingInfo *getBindingInfo(S32 binding)
{
    return isBinding(binding) ? &Bindings[binding] : nullptr;
}

BindingSet::BindingSet()
{
    for (S32 i = 0; i < BINDING_COUNT; i++)
        mCodes[i] = Bindings[i].defaultCode;
}

BindingSet::~BindingSet() = default;

InputCode BindingSet::getBinding(S32 binding) const
{
    return isBinding(binding) ? mCodes[binding] : KEY_NONE;
}

void BindingSet::setBinding(S32 binding, InputCode code)
{
    if (isBinding(binding)) mCodes[binding] = code;
}

bool BindingSet::hasKeypad() const
{
    // Looks at all 36 actions, including those past BINDING_INI_COUNT.
    for (InputCode code : mCodes)
        if (InputCodeManager::isKeypadCode(code)) return true;
    return false;
}

} // namespace Vyn
