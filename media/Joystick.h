// Game controllers: the presets file joystick_presets.ini (how one
// controller model numbers its buttons and axes and how each button is
// drawn), SDL's joystick subsystem and the controllers it detects, the
// choice of a preset for the selected controller by its name, and the open
// controller. The input events translate raw buttons and axes through the
// active preset.
//
// A static facility: the preset list (the file's presets in file order, then
// the built-in generic one), the active preset, the detected names and the
// open controller are process-wide. The selected controller index lives in
// InputCodeManager. Main thread only, like every SDL call of the program.
#pragma once

#include "core/Color.h"
#include "tnl/tnlTypes.h"

#include <string>
#include <vector>

namespace Vyn
{

using namespace TNL;

class GameSettings;

// The program's button numbering, also the order of a preset's button
// records. Unknown buttons are NoJoystickButton (19, InputCodeManager.h).
enum JoystickButton : S32
{
    JoystickButton1 = 0, // to JoystickButton1 + 11 for "Button12"
    JoystickButtonStart = 12,
    JoystickButtonBack = 13,
    JoystickButtonDPadUp = 14,
    JoystickButtonDPadDown = 15,
    JoystickButtonDPadLeft = 16,
    JoystickButtonDPadRight = 17,
    JoystickButtonCount = 18,
};

enum JoystickButtonShape : S32
{
    ButtonShapeRound = 0,
    ButtonShapeRect,
    ButtonShapeSmallRect,
    ButtonShapeRoundedRect,
    ButtonShapeSmallRoundedRect,
    ButtonShapeHorizEllipse,
    ButtonShapeRightTriangle,
    ButtonShapeCount,
};

// Drawn instead of the label text when the label names one.
enum JoystickButtonSymbol : S32
{
    ButtonSymbolNone = 0,
    ButtonSymbolPsCircle,
    ButtonSymbolPsCross,
    ButtonSymbolPsSquare,
    ButtonSymbolPsTriangle,
    ButtonSymbolSmallRightTriangle,
    ButtonSymbolSmallLeftTriangle,
    ButtonSymbolCount,
};

constexpr S32 MaxRawJoystickButton = 253; // SDL button numbers a preset can name
constexpr S32 NoRawJoystickButton = 254;  // the controller has no such button

// One button of a preset. A button the preset does not describe is absent:
// raw NoRawJoystickButton, no label, white, Round, no symbol.
struct JoystickButtonInfo
{
    JoystickButton button = JoystickButton1;
    S32 rawButton = NoRawJoystickButton;
    std::string label;
    Color color = Color(1, 1, 1);
    JoystickButtonShape shape = ButtonShapeRound;
    JoystickButtonSymbol symbol = ButtonSymbolNone;

    bool isPresent() const { return rawButton != NoRawJoystickButton; }
};

struct JoystickPreset
{
    std::string identifier; // the section name; stored in "JoystickType"
    std::string name;       // shown in the input options menu
    std::string searchString;
    bool searchStringIsSubstring = false;
    S32 moveAxisLeftRight = 0; // SDL axis numbers
    S32 moveAxisUpDown = 0;
    S32 shootAxisLeftRight = 0;
    S32 shootAxisUpDown = 0;
    JoystickButtonInfo buttons[JoystickButtonCount]; // indexed by JoystickButton
};

inline constexpr const char *GenericJoystickIdentifier = "GenericJoystick";
inline constexpr const char *NoJoystickIdentifier = "NoJoystick";
inline constexpr const char *JoystickPresetsIniFile = "joystick_presets.ini";
inline constexpr const char *JoystickBackgroundEventsVariable = "SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS";

// Replaces the preset list with the sections of joystick_presets.ini in the
// INI folder, then the generic preset (a missing file leaves the generic one
// alone). A key starting "Button" that names no button is a configuration
// error ("Joystick preset button not found: " and the key) and is skipped. A
// "Raw" entry outside 0 to 253, or an empty one, leaves the button absent.
// The generic preset becomes the active one.
void readJoystickPresets(GameSettings *settings);

class Joystick
{
  public:
    virtual ~Joystick() = default;

    // Starts SDL's joystick subsystem when it is not running (events keep
    // arriving while the window has no focus) and lists the controllers by
    // name, logging them. False when it cannot start or finds none.
    static bool startJoystickSubsystem();

    // Opens the selected controller and, unless called from the options
    // menu, stores the preset chosen for it in "JoystickType", makes it the
    // active preset and switches the input mode to match. In keyboard mode
    // the options menu, and "AlwaysStartInKeyboardMode", open nothing (true).
    // False when no controller is attached or the selected one cannot be
    // opened.
    static bool openSelectedJoystick(GameSettings *settings, bool fromOptionsMenu);

    // The preset identifier for the selected controller: "NoJoystick" without
    // one (or when the selection names no detected controller), else the
    // first exact name match, the first substring match ignoring case, the
    // stored "JoystickType" when a preset has it, or "GenericJoystick".
    static std::string autodetectJoystick(GameSettings *settings);

    // Closes the open controller and quits SDL's joystick subsystem.
    static void shutdownJoystick();

    // The "Name" of every preset, in list order.
    static void getPresetNames(std::vector<std::string> &names);
    // An index outside the list changes nothing: the active preset always exists.
    static void setSelectedPresetIndex(S32 index);
    static S32 getSelectedPresetIndex();
    // The first preset with the identifier, else the last (the generic one).
    static S32 findPresetIndexByIdentifier(const std::string &identifier);

    // The button of the active preset whose raw button is raw; absent
    // buttons match nothing. NoJoystickButton when none.
    static S32 remapJoystickButton(S32 rawButton);
    // False also for an index outside the lists.
    static bool isButtonMapped(S32 presetIndex, S32 button);
    // The symbol a button label names ("PSCIRCLE" and the others, exact),
    // or ButtonSymbolNone for a label that is drawn as text.
    static JoystickButtonSymbol stringToButtonSymbol(const std::string &label);

    static const std::vector<JoystickPreset> &getPresets();
    static const JoystickPreset &getActivePreset();
    // SDL's names of the controllers found by the last detection, by SDL
    // device index.
    static const std::vector<std::string> &getDetectedNames();
};

} // namespace Vyn
