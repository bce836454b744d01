// Menu lines into which the player types: a label with an editable value
// (names, descriptions, level attributes), the same masked with "*" for
// passwords, and a bare entry line whose Enter runs an action (the editor's
// one-line prompts). A line editor inside the item does the typing; its
// window is wide enough never to scroll. Main thread only.
#pragma once

#include "client/ui/LineEditor.h"
#include "client/ui/MenuItem.h"

namespace Vyn
{


// Run after every key and typed character with the text and the menu's
// associated object.
using TextEditedCallback = std::function<void(const std::string &text, void *associatedObject)>;

class TextEntryMenuItem : public ValueMenuItem
{
    VYN_LUA_DECLARE_CLASS(TextEntryMenuItem);

  public:
    // From Lua: label, value (cut to 256 characters), empty-value text,
    // maximum length for typing (32), help.
    explicit TextEntryMenuItem(lua_State *L);
    // The value is kept whole, also beyond maxLength.
    TextEntryMenuItem(const std::string &label, const std::string &value, const std::string &emptyValueDisplay,
                      const std::string &help, S32 maxLength, InputCode key1 = KEY_UNMATCHED,
                      InputCode key2 = KEY_UNMATCHED);

    using MenuItem::render;
    void initialize() override;
    MenuItemType getItemType() const override;
    void render(S32 x, S32 y, S32 textSize, bool isSelected) override;
    S32 getWidth(S32 textSize) override;
    void setSecret(bool secret) override;
    // The text, or the empty-value text while the text is empty.
    std::string getValueForWritingToLevelFile() const override;
    std::string getValue() const override;
    void setValue(const std::string &value) override; // cut to the maximum length
    // The line editor's keys; Enter is left to the menu.
    bool handleKey(InputCode code) override;
    void handleTextInput(char ch) override;
    void setFilter(S32 filter) override;
    void activatedWithShortcutKey() override;
    bool hasTextInput() const override;
    void push(lua_State *L) override;

    void setTextEditedCallback(TextEditedCallback callback) { mTextEditedCallback = std::move(callback); }
    LineEditor &getLineEditor() { return mLineEditor; }

  protected:
    std::string getValueText() const; // as displayed
    void runTextEditedCallback();

    std::string mEmptyValueDisplay;
    LineEditor mLineEditor;
    TextEditedCallback mTextEditedCallback;
};

class MaskedTextEntryMenuItem : public TextEntryMenuItem
{
  public:
    MaskedTextEntryMenuItem(const std::string &label, const std::string &value,
                            const std::string &emptyValueDisplay, const std::string &help, S32 maxLength,
                            InputCode key1 = KEY_UNMATCHED, InputCode key2 = KEY_UNMATCHED);
};

// A bare entry line; Enter runs the action (the item's callback, index 0)
// unless the item has an error.
class SimpleTextEntryMenuItem : public TextEntryMenuItem
{
  public:
    SimpleTextEntryMenuItem(const std::string &label, S32 maxLength, MenuItemCallback action);

    void render(S32 x, S32 y, S32 textSize, bool isSelected) override;
    bool handleKey(InputCode code) override;

    void setHasError(bool hasError) { mHasError = hasError; }

  private:
    bool mHasError = false;
};

} // namespace Vyn
