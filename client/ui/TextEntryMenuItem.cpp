/*
 * Puts a line editor inside a menu item, so that a menu line can be typed into. Keys and
 * characters go to the editor first, then the edit callback gets the resulting text together with
 * the menu's associated object. Drawing and measuring use the display form, which may be masked or
 * replaced by the empty-value text, whereas getValue(), the callback and the level file take the
 * real characters. The simple variant has its own drawing and key handling, in which Enter starts
 * an action.
 */
#include "client/ui/TextEntryMenuItem.h"

#include "client/ui/MenuUserInterface.h"
#include "core/Colors.h"
#include "media/FontManager.h"
#include "media/RenderUtils.h"
#include "media/TextLayout.h"

namespace Vyn
{

// ---- TextEntryMenuItem ----

namespace
{
constexpr const char *TextEntryContext = "TextEntryMenuItem constructor";
constexpr size_t LuaInitialValueLimit = 256;
constexpr S32 LuaDefaultMaxLength = 32;
} // namespace

const char *const TextEntryMenuItem::luaClassName = "TextEntryMenuItem";
// The table holds just its null terminator, so this class adds no Lua methods of its own.
const LuaMethod<TextEntryMenuItem> TextEntryMenuItem::luaMethods[] = {{nullptr, nullptr}};
const LuaFunctionProfile TextEntryMenuItem::luaArgs[] = {{nullptr, {{{Arg::End}}, 0}}};
VYN_LUA_SUBCLASS(TextEntryMenuItem, MenuItem);

// Lua gives the maximum length fourth and the help fifth, while the constructor called here takes
// help first, hence the crossed indexes. lua_isstring() also accepts numbers, so a numeric first
// argument goes through argToString() as well; any other type gets the fixed text as its label.
TextEntryMenuItem::TextEntryMenuItem(lua_State *L)
    : TextEntryMenuItem(lua_isstring(L, 1) ? argToString(L, 1) : std::string(TextEntryContext),
                        argOrDefaultString(L, 2, "").substr(0, LuaInitialValueLimit), argOrDefaultString(L, 3, ""),
                        argOrDefaultString(L, 5, ""), argOrDefaultInt(L, 4, LuaDefaultMaxLength), KEY_NONE, KEY_NONE)
{
}

void TextEntryMenuItem::push(lua_State *L)
{
    pushLuaObject(L, this);
}

TextEntryMenuItem::TextEntryMenuItem(const std::string &label, const std::string &value,
                                     const std::string &emptyValueDisplay, const std::string &help, S32 maxLength,
                                     InputCode key1, InputCode key2)
    : ValueMenuItem(label, nullptr, help, key1, key2), mEmptyValueDisplay(emptyValueDisplay),
      mLineEditor(maxLength, value, TextEntryDisplayWidth)
{
    // Within a constructor the call can't reach an override in a derived class, and the qualified
    // name makes that plain.
    TextEntryMenuItem::initialize();
    setFields(-1, label, nullptr, help, key1, key2);
}

void TextEntryMenuItem::initialize()
{
    ValueMenuItem::initialize();
    mEnterAdvancesItem = true;
    // Calling initialize() again drops a callback that was set earlier, so set the callback
    // afterwards.
    mTextEditedCallback = nullptr;
}

MenuItemType TextEntryMenuItem::getItemType() const
{
    return MenuItemTypeTextEntry;
}

std::string TextEntryMenuItem::getValueText() const
{
    return mLineEditor.isEmpty() ? mEmptyValueDisplay : mLineEditor.getDisplayString();
}

void TextEntryMenuItem::render(S32 x, S32 y, S32 textSize, bool isSelected)
{
    Color valueColor = isSelected ? Colors::red : Colors::cyan;
    if (mLineEditor.isEmpty() && !mEmptyValueDisplay.empty()) valueColor = Colors::gray40;

    const S32 valueX = drawCenteredStringPair(x, y, textSize, MenuContext, InputContext, getColor(isSelected),
                                              valueColor, mDisplayValue.c_str(), getValueText().c_str());
    // Leaving before the font context is pushed keeps push and pop in balance. The cursor below
    // needs the value's own context and its left edge, which the drawing call returned.
    if (!isSelected) return;
    glColor(Colors::red);
    FontManager::pushFontContext(InputContext);
    mLineEditor.drawCursor(valueX, y, textSize);
    FontManager::popFontContext();
}

S32 TextEntryMenuItem::getWidth(S32 textSize)
{
    // Measures the same text that render() draws, so stars or the empty-value text count with
    // their own width.
    return getPairWidth(textSize, getValueText());
}

void TextEntryMenuItem::setSecret(bool secret)
{
    mLineEditor.setSecret(secret);
}

// Writes the real characters even for a secret item, and the empty-value text when nothing is
// typed; getValue() returns an empty string in that case.
std::string TextEntryMenuItem::getValueForWritingToLevelFile() const
{
    return mLineEditor.isEmpty() ? mEmptyValueDisplay : mLineEditor.getString();
}

std::string TextEntryMenuItem::getValue() const
{
    return mLineEditor.getString();
}

void TextEntryMenuItem::setValue(const std::string &value)
{
    mLineEditor.setString(value);
}

void TextEntryMenuItem::runTextEditedCallback()
{
    // An empty std::function would throw if called, hence the test. An item that isn't in a menu
    // passes a null object, which the callback must be ready for.
    if (mTextEditedCallback)
        mTextEditedCallback(mLineEditor.getString(), mMenu ? mMenu->getAssociatedObject() : nullptr);
}

bool TextEntryMenuItem::handleKey(InputCode code)
{
    const bool used = mLineEditor.handleKey(code);
    // Runs even when the editor had no use for the key, so the callback can arrive with unchanged
    // text.
    runTextEditedCallback();
    return used;
}

void TextEntryMenuItem::handleTextInput(char ch)
{
    // A zero character stands for no text and triggers no callback.
    if (ch == '\0') return;
    mLineEditor.addChar(ch);
    runTextEditedCallback();
}

void TextEntryMenuItem::setFilter(S32 filter)
{
    mLineEditor.setFilter(filter);
}

void TextEntryMenuItem::activatedWithShortcutKey() {}

bool TextEntryMenuItem::hasTextInput() const
{
    return true;
}

// ---- MaskedTextEntryMenuItem ----

MaskedTextEntryMenuItem::MaskedTextEntryMenuItem(const std::string &label, const std::string &value,
                                                 const std::string &emptyValueDisplay, const std::string &help,
                                                 S32 maxLength, InputCode key1, InputCode key2)
    : TextEntryMenuItem(label, value, emptyValueDisplay, help, maxLength, key1, key2)
{
    mLineEditor.setSecret(true);
}

// ---- SimpleTextEntryMenuItem ----

SimpleTextEntryMenuItem::SimpleTextEntryMenuItem(const std::string &label, S32 maxLength, MenuItemCallback action)
    : TextEntryMenuItem(label, "", "", "", maxLength, KEY_UNMATCHED, KEY_UNMATCHED)
{
    mCallback = std::move(action);
}

// Draws the cursor whether or not the item is selected, and keeps the label in the unselected
// colour.
void SimpleTextEntryMenuItem::render(S32 x, S32 y, S32 textSize, bool)
{
    const S32 valueX = drawCenteredStringPair(x, y, textSize, MenuContext, InputContext, mUnselectedColor,
                                              Colors::cyan, mDisplayValue.c_str(),
                                              mLineEditor.getDisplayString().c_str());
    glColor(Colors::red);
    FontManager::pushFontContext(InputContext);
    mLineEditor.drawCursor(valueX, y, textSize);
    FontManager::popFontContext();
}

bool SimpleTextEntryMenuItem::handleKey(InputCode code)
{
    if (code == KEY_ENTER)
    {
        // Enter is consumed even if an error or a missing action stops the call, so it doesn't
        // travel on to the caller as an unused key.
        if (mCallback && !mHasError) mCallback(getMenuGame(), 0);
        return true;
    }
    const bool used = mLineEditor.handleKey(code);
    // Unlike the base class, reports just the keys that the editor used.
    if (used) runTextEditedCallback();
    return used;
}

} // namespace Vyn
