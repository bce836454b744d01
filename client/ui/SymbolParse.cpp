/*
 * Splits a text at its bracketed tokens and appends drawable symbols to the caller's list.
 * symbolParse walks the text from left to right and hands each token to expandSymbolTokens, which
 * tries the input names first, then the named tokens, and ends with a red message. Input codes
 * become caps, names or button faces through getSymbolForInputCode and getSymbolForKeyCombination.
 * Symbols copy the colours they are given, so a colour pointer has to live only for the call. The
 * order of the list matters while it is built, since a tab stop measures what was appended before
 * it.
 */
#include "client/ui/SymbolParse.h"

#include "config/InputCodeManager.h"
#include "core/Colors.h"
#include "core/StringUtils.h"
#include "media/JoystickRender.h"

#include <climits>
#include <cstdlib>
#include <initializer_list>

namespace Vyn::UI
{

namespace
{

constexpr const char *TokenOpen = "[[";
constexpr const char *TokenClose = "]]";
// Length of either mark. The scan steps over both marks with it, so they must stay equally long.
constexpr size_t TokenMarkLength = 2;
constexpr const char *UnknownTokenPrefix = "Unknown Symbol: ";

// Names of the mouse codes' caps, MOUSE_LEFT first.
const char *const MouseCapNames[] = {"Left Mouse Button", "Middle Mouse Button", "Right Mouse Button",
                                     "Mouse Wheel Up", "Mouse Wheel Down"};
// Names of the help-text codes, MOUSE first.
const char *const HelpCodeNames[] = {"Mouse", "Left Joystick", "Right Joystick"};

// Faces of the button shapes.
constexpr S32 RoundFaceRadius = 9;
constexpr S32 RectFaceWidth = 24, RectFaceHeight = 18;
constexpr S32 SmallRectFaceWidth = 19, SmallRectFaceHeight = 15;
constexpr S32 SharpFaceRadius = 3, RoundedFaceRadius = 5;
constexpr S32 EllipseFaceWidth = 28, EllipseFaceHeight = 16;
constexpr S32 TriangleFaceWidth = 28;

// Tokens that stand for a group of bindings.
struct BindingGroup
{
    const char *token;
    // An initializer_list only refers to its array. The arrays here live as long as the table
    // because the table's own initialiser creates them; a braced list assigned to a group at run
    // time would leave it pointing at a dead array.
    std::initializer_list<BindingName> bindings;
};

// The symbols of a group are appended in the order listed here.
const BindingGroup BindingGroups[] = {
    {"CHANGEWEP", {BINDING_SELWEAPON1, BINDING_SELWEAPON2, BINDING_SELWEAPON3}},
    {"MOVEMENT", {BINDING_SHIPUP, BINDING_SHIPDOWN, BINDING_SHIPLEFT, BINDING_SHIPRIGHT}},
    {"MOVEMENT_LDR", {BINDING_SHIPLEFT, BINDING_SHIPDOWN, BINDING_SHIPRIGHT}},
    {"MODULE_CTRL1", {BINDING_ACTIVATEMODULE1}},
    {"MODULE_CTRL2", {BINDING_ACTIVATEMODULE2}},
};

// A decimal number held to the range of S32; 0 for text that is none.
S32 readDecimal(const std::string &text)
{
    // strtoll stops at the first character that is no digit, so "120px" reads as 120. It saturates
    // on overflow, so the range checks below also hold for numbers too long for a long long.
    const long long value = std::strtoll(text.c_str(), nullptr, 10);
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return S32(value);
}

// Running width of the row so far, summed in a wider type so that the total cannot wrap before it
// is held to S32.
S32 sumWidths(const SymbolList &symbols)
{
    long long width = 0;
    for (const SymbolShapePtr &symbol : symbols)
        width += symbol->getWidth();
    return width > INT_MAX ? INT_MAX : width < INT_MIN ? INT_MIN : S32(width);
}

// Binding, key name or combination; false when the name is none of them.
bool expandInputToken(const InputCodeManager &inputCodes, SymbolList &symbols, const std::string &name,
                      const Color *color)
{
    // A binding wins over a key of the same name.
    InputCode code = inputCodes.getKeyBoundToBindingCodeName(name);
    if (code == KEY_UNMATCHED) code = InputCodeManager::stringToInputCode(name);
    if (code != KEY_UNMATCHED)
    {
        symbols.push_back(getSymbolForInputCode(code, color));
        return true;
    }
    // Reached only after the whole name failed as a binding and as a key, so a name that the input
    // codes know themselves keeps its own symbol.
    SymbolShapePtr combination = parseKeyCombination(name, color);
    if (!combination) return false;
    symbols.push_back(combination);
    return true;
}

// One of the tokens of the table of named tokens; false when the name is
// none of them (or names bindings without an input-code manager).
bool expandNamedToken(const InputCodeManager *inputCodes, SymbolList &symbols, const Words &words,
                      S32 fontSize, const Color *color)
{
    // The icons have a fixed size whatever the font; of the tokens here only the spinner takes the
    // caller's font size and colour.
    const std::string &name = words[0];
    if (name == "LOADOUT_ICON")
        symbols.push_back(getSymbolGear(IconTokenSize));
    else if (name == "GOAL_ICON")
        symbols.push_back(getSymbolGoal(IconTokenSize));
    else if (name == "NEXUS_ICON")
        symbols.push_back(getSymbolNexus(IconTokenSize));
    else if (name == "SPINNER")
        symbols.push_back(getSymbolSpinner(fontSize, color));
    else if (name == "BULLET")
        symbols.push_back(getSymbolBullet());
    else if (name == "TAB_STOP")
    {
        // Without a position the stop is a blank that takes no room.
        const S32 width = words.size() > 1 ? readDecimal(words[1]) - sumWidths(symbols) : 0;
        // The width is what is missing up to the stop: with 60 pixels of symbols in the list,
        // "TAB_STOP:200" adds a blank of 140. With 230 there already it adds one of -30, which
        // brings the sum back to 200. Symbols that the caller put in the list before parsing count
        // as well.
        symbols.push_back(getSymbolBlank(width, -1));
    }
    else
    {
        for (const BindingGroup &group : BindingGroups)
        {
            // Each binding gives one symbol, so MOVEMENT appends four. They are asked for with a
            // null colour, which makes key caps draw in the current colour and not in the token's.
            if (name != group.token) continue;
            if (!inputCodes) return false;
            for (BindingName binding : group.bindings)
                symbols.push_back(getSymbolForInputCode(inputCodes->getBinding(binding), nullptr));
            return true;
        }
        return false;
    }
    return true;
}

} // namespace

// With an input-code manager, "Press [[Tab]] now" gives the text "Press ", a cap and the text "
// now". "[[Tab]]" alone gives a cap between two empty texts, so callers must not take the first
// symbol for the token's.
void symbolParse(const InputCodeManager *inputCodes, const std::string &text, SymbolList &symbols,
                 FontContext context, S32 fontSize, const Color *textColor, const Color *symbolColor)
{
    const Color *tokenColor = symbolColor ? symbolColor : textColor;
    // First character not yet turned into a symbol. Each round moves it past a whole token, which
    // is what ends the loop.
    size_t pos = 0;
    while (true)
    {
        const size_t open = text.find(TokenOpen, pos);
        if (open == std::string::npos) break;
        // The close is looked for after the open, so a "]]" before it is text.
        const size_t close = text.find(TokenClose, open + TokenMarkLength);
        // An open mark without a close ends the scan. pos still lies before the mark, so the "[["
        // is kept as part of the final text.
        if (close == std::string::npos) break;

        // The text in front has to be appended before the token is expanded, or a tab stop in the
        // token would measure the row without it.
        symbols.push_back(getSymbolText(text.substr(pos, open - pos), fontSize, context, textColor));
        expandSymbolTokens(inputCodes, symbols, text.substr(open + TokenMarkLength, close - open - TokenMarkLength),
                           fontSize, tokenColor);
        pos = close + TokenMarkLength;
    }
    // The rest after the last token, or the whole text when it holds no token.
    symbols.push_back(getSymbolText(text.substr(pos), fontSize, context, textColor));
}

// The token is cut at its colons: "TAB_STOP:200" has the name "TAB_STOP" and the argument "200".
// The input lookup sees the name alone.
void expandSymbolTokens(const InputCodeManager *inputCodes, SymbolList &symbols, const std::string &token,
                        S32 fontSize, const Color *color)
{
    Words words;
    parseString(token, words, ':');
    const std::string &name = words[0];

    // Input names go first, so a binding or key that shares its name with a named token hides that
    // token.
    if (inputCodes && expandInputToken(*inputCodes, symbols, name, color)) return;
    if (expandNamedToken(inputCodes, symbols, words, fontSize, color)) return;
    // Shows the name without its arguments and ignores the caller's colour, so that a mistyped
    // token stands out.
    symbols.push_back(getSymbolText(UnknownTokenPrefix + name, fontSize, FontContext(UnknownTokenContext), &Colors::red));
}

// The kinds of code are tested in turn and the first match decides. The result is never null: a
// code that fits no kind ends as the unknown cap.
SymbolShapePtr getSymbolForInputCode(InputCode code, const Color *color)
{
    if (InputCodeManager::isKeyboardCode(code))
        return std::make_shared<SymbolKey>(InputCodeManager::inputCodeToString(code), color);
    // The name is picked by the distance from MOUSE_LEFT, so the table must keep the order of the
    // mouse codes and grow with them.
    if (InputCodeManager::isMouseCode(code))
        return std::make_shared<SymbolKey>(MouseCapNames[code - MOUSE_LEFT], color);
    // These codes stand for a whole device and not for a key, so they show as plain text in the
    // key font, without a box. Their table is indexed by order too.
    if (code >= MOUSE && code <= RIGHT_JOYSTICK)
        return getSymbolText(HelpCodeNames[code - MOUSE], KEY_FONT_SIZE, KeyContext, color);
    // A combo code carries one modifier, passed on as a list of one. The call comes back here only
    // if the base key is KEY_UNMATCHED.
    if (InputCodeManager::isComboCode(code))
        return getSymbolForKeyCombination(InputCodeManager::comboBaseKey(code),
                                          {InputCodeManager::comboModifierName(code)}, color);
    if (InputCodeManager::isJoystickButton(code))
    {
        const S32 presetIndex = Joystick::getSelectedPresetIndex();
        const S32 button = InputCodeManager::inputCodeToJoystickButton(code);
        // A button that the active preset does not map falls through to the unknown cap.
        if (Joystick::isButtonMapped(presetIndex, button))
        {
            // The button shows in its own colour, whatever the caller asked for.
            const JoystickButtonInfo &info = Joystick::getPresets()[size_t(presetIndex)].buttons[button];
            return getSymbolForJoystickButton(info.shape, info.label, &info.color);
        }
    }
    return std::make_shared<SymbolUnknown>(color);
}

// Modifiers are peeled off the front: "Ctrl+Shift+Z" gives up Ctrl, then Shift, and leaves "Z" to
// be looked up as the key. They may come in any order, which is kept, and one written twice is
// kept twice. A bare key name passes too, with no modifiers.
SymbolShapePtr parseKeyCombination(const std::string &text, const Color *color)
{
    std::vector<std::string> found;
    std::string rest = text;
    for (bool matched = true; matched;)
    {
        matched = false;
        for (const std::string &modifier : InputCodeManager::modifierNames())
        {
            const std::string prefix = modifier + "+";
            if (rest.compare(0, prefix.size(), prefix) != 0) continue;
            found.push_back(modifier);
            rest.erase(0, prefix.size());
            matched = true;
            // The text has changed, so the search starts again from the first modifier name. The
            // outer loop ends after a pass that strips nothing.
            break;
        }
    }
    const InputCode code = InputCodeManager::stringToInputCode(rest);
    if (code == KEY_UNMATCHED) return nullptr;
    return getSymbolForKeyCombination(code, found, color);
}

SymbolShapePtr getSymbolForKeyCombination(InputCode baseKey, const std::vector<std::string> &modifiers,
                                          const Color *color)
{
    // Without modifiers the code keeps its usual symbol, such as the face of a controller button.
    if (baseKey == KEY_UNMATCHED || modifiers.empty()) return getSymbolForInputCode(baseKey, color);

    SymbolList symbols;
    for (const std::string &modifier : modifiers)
    {
        symbols.push_back(std::make_shared<SymbolKey>(modifier, color));
        // y runs down, so the negative offset lifts the "+" three pixels above the baseline.
        symbols.push_back(std::make_shared<SymbolText>("+", KEY_FONT_SIZE, KeyContext, Point(0, KeyPlusOffset), color));
    }
    // Beside modifiers the base key is a cap with the code's name, whatever kind of code it is.
    // Ctrl, Shift and Z thus make five symbols: three caps with two "+" between them.
    symbols.push_back(std::make_shared<SymbolKey>(InputCodeManager::inputCodeToString(baseKey), color));
    // Packed as one symbol, so the combination takes a single entry in the caller's list.
    return std::make_shared<SymbolString>(symbols, AlignmentNone);
}

// The face decides how its label is fitted: a label at least 16 pixels wide gets size 13 - 2 = 11
// in a round face, and the triangle sets its labels at 13 - 3 = 10.
SymbolShapePtr getSymbolForJoystickButton(JoystickButtonShape shape, const std::string &label, const Color *color)
{
    const SymbolShapePtr face = getSymbolForButtonShape(color, shape);
    SymbolShapePtr top;
    // A controller label may name a glyph instead of holding text.
    if (const JoystickButtonSymbol glyph = Joystick::stringToButtonSymbol(label); glyph != ButtonSymbolNone)
        top = std::make_shared<SymbolButtonSymbol>(glyph);
    // Both questions to the face use the full key size, even when the answer shrinks the label.
    // The label gets no colour and takes the one current when it is drawn.
    if (!top)
        top = std::make_shared<SymbolText>(label, KEY_FONT_SIZE + face->getLabelSizeAdjustor(label, KEY_FONT_SIZE),
                                           KeyContext, face->getLabelOffset(label, KEY_FONT_SIZE), nullptr);
    return std::make_shared<LayeredSymbolString>(SymbolList{face, top});
}

// The sizes passed are nominal and the symbol classes add their own margins: the 24 by 18
// rectangle reports 26 by 20 to the layout.
SymbolShapePtr getSymbolForButtonShape(const Color *color, JoystickButtonShape shape)
{
    switch (shape)
    {
    case ButtonShapeRound:
        return std::make_shared<SymbolCircle>(RoundFaceRadius, color);
    case ButtonShapeRect:
        return std::make_shared<SymbolRoundedRect>(RectFaceWidth, RectFaceHeight, SharpFaceRadius, color);
    case ButtonShapeSmallRect:
        return std::make_shared<SymbolSmallRoundedRect>(SmallRectFaceWidth, SmallRectFaceHeight, SharpFaceRadius,
                                                        color);
    case ButtonShapeRoundedRect:
        return std::make_shared<SymbolRoundedRect>(RectFaceWidth, RectFaceHeight, RoundedFaceRadius, color);
    case ButtonShapeSmallRoundedRect:
        return std::make_shared<SymbolSmallRoundedRect>(SmallRectFaceWidth, SmallRectFaceHeight, RoundedFaceRadius,
                                                        color);
    case ButtonShapeHorizEllipse:
        return std::make_shared<SymbolHorizEllipse>(EllipseFaceWidth, EllipseFaceHeight, color);
    case ButtonShapeRightTriangle:
        return std::make_shared<SymbolRightTriangle>(TriangleFaceWidth, color);
    default:
        return std::make_shared<SymbolUnknown>(color);
    }
}

// ---- Factories ----

SymbolShapePtr getSymbolText(const std::string &text, S32 fontSize, FontContext context, const Color *color)
{
    return std::make_shared<SymbolText>(text, fontSize, context, color);
}

// The width may be negative, as it is for a tab stop that the row has already passed.
SymbolShapePtr getSymbolBlank(S32 width, S32 height)
{
    return std::make_shared<SymbolBlank>(width, height);
}

SymbolShapePtr getSymbolHorizLine(S32 width, S32 height, const Color *color)
{
    return std::make_shared<SymbolHorizLine>(width, height, color);
}

SymbolShapePtr getSymbolHorizLine(S32 width, S32 verticalOffset, S32 height, const Color *color)
{
    return std::make_shared<SymbolHorizLine>(width, verticalOffset, height, color);
}

SymbolShapePtr getSymbolGear(S32 size)
{
    return std::make_shared<SymbolGear>(size);
}

SymbolShapePtr getSymbolGoal(S32 size)
{
    return std::make_shared<SymbolGoal>(size);
}

SymbolShapePtr getSymbolNexus(S32 size)
{
    return std::make_shared<SymbolNexus>(size);
}

SymbolShapePtr getSymbolSpinner(S32 size, const Color *color)
{
    return std::make_shared<SymbolSpinner>(size, color);
}

SymbolShapePtr getSymbolBullet()
{
    return std::make_shared<SymbolBullet>();
}

// ---- Key caps for the controller-button drawing ----

namespace
{
// Width and drawing both come from SymbolKey, so the room that the joystick layer reserves fits
// the cap it gets.
class SymbolKeyCapRenderer : public KeyCapRenderer
{
  public:
    // The cap is built anew for each call, which measures its name again. The null colour leaves
    // the current one in force.
    void drawKeyCap(F32 x, F32 y, const std::string &keyName) override { SymbolKey(keyName, nullptr).render(Point(x, y)); }
    S32 getKeyCapWidth(const std::string &keyName) override { return SymbolKey::getCapWidth(keyName); }
};

// The joystick layer is handed a pointer to this object, so it has to have static lifetime.
SymbolKeyCapRenderer gKeyCaps;
} // namespace

void installKeyCapRenderer()
{
    JoystickRender::setKeyCapRenderer(&gKeyCaps);
}

} // namespace Vyn::UI
