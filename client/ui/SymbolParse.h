// Turning text into rich-text symbols. A text carries a drawing as a token
// between double square brackets: a binding name ("[[Help]]" shows the key
// bound to Help), a key name ("[[Tab]]"), a key combination
// ("[[Ctrl+Shift+Z]]") or one of the named tokens (icons, the spinner,
// groups of bindings, the bullet and "TAB_STOP:x"). Everything outside the
// tokens stays plain text; an unknown token shows as red text.
//
// Bindings, key names and combinations are looked up only when an input-code
// manager is given. Joystick buttons are shown with the faces of the active
// controller preset. Main thread only; building text symbols measures them,
// so the fonts should be built first.
#pragma once

#include "client/ui/SymbolString.h"
#include "config/InputCode.h"

#include <string>
#include <vector>

namespace Vyn
{
class InputCodeManager;
}

namespace Vyn::UI
{

constexpr S32 UnknownTokenContext = HelpItemContext;
constexpr S32 IconTokenSize = 14;
constexpr S32 KeyPlusOffset = -3; // the "+" between the caps of a combination

// Appends the symbols of text to symbols (which it does not clear): the
// text between tokens as text symbols (empty pieces included) in textColor,
// each token's symbols in symbolColor (textColor when null). Either colour
// may be null: the current colour then.
void symbolParse(const InputCodeManager *inputCodes, const std::string &text, SymbolList &symbols,
                 FontContext context, S32 fontSize, const Color *textColor, const Color *symbolColor = nullptr);

// Appends the symbols of one token (the text between the brackets).
void expandSymbolTokens(const InputCodeManager *inputCodes, SymbolList &symbols, const std::string &token,
                        S32 fontSize, const Color *color);

// A key cap, a mouse or stick name, a combination, a controller button of
// the active preset, or the red unknown cap.
SymbolShapePtr getSymbolForInputCode(InputCode code, const Color *color);
// Modifier names ("Shift+", "Alt+", "Ctrl+", "Meta+", "Super+", case
// sensitive) in front of a key name; null when the text is no combination.
SymbolShapePtr parseKeyCombination(const std::string &text, const Color *color);
SymbolShapePtr getSymbolForKeyCombination(InputCode baseKey, const std::vector<std::string> &modifiers,
                                          const Color *color);
// The face of the shape with the label (or the glyph it names) over it.
SymbolShapePtr getSymbolForJoystickButton(JoystickButtonShape shape, const std::string &label,
                                          const Color *color);
SymbolShapePtr getSymbolForButtonShape(const Color *color, JoystickButtonShape shape);

SymbolShapePtr getSymbolText(const std::string &text, S32 fontSize, FontContext context, const Color *color);
SymbolShapePtr getSymbolBlank(S32 width, S32 height);
SymbolShapePtr getSymbolHorizLine(S32 width, S32 height, const Color *color);
SymbolShapePtr getSymbolHorizLine(S32 width, S32 verticalOffset, S32 height, const Color *color);
SymbolShapePtr getSymbolGear(S32 size);
SymbolShapePtr getSymbolGoal(S32 size);
SymbolShapePtr getSymbolNexus(S32 size);
SymbolShapePtr getSymbolSpinner(S32 size, const Color *color);
SymbolShapePtr getSymbolBullet();

// Makes the controller-button drawing show keyboard codes as these key caps
// (the joystick layer draws plain boxes until then). Idempotent.
void installKeyCapRenderer();

} // namespace Vyn::UI
