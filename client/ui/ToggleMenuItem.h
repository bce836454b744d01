// Menu items that choose one of a list of texts: the toggle (with or
// without wrapping at the ends, and typed first letters) and the yes/no
// item over "No" and "Yes". The arrow keys, the mouse buttons and the wheel
// step through the options; each step runs the callback and clicks. Main
// thread only.
#pragma once

#include "client/ui/MenuItem.h"

#include <vector>

namespace Vyn
{

inline constexpr const char *IndexOutOfRangeText = "INDEX OUT OF RANGE";
inline constexpr const char *ToggleInstructions = "Use [<-] and [->] keys or mouse wheel to change value.";

class ToggleMenuItem : public ValueMenuItem
{
    VYN_LUA_DECLARE_CLASS(ToggleMenuItem);

  public:
    // From Lua: label, table of option texts, option counted from 1, and
    // at position 4 either the wrap flag or the help text.
    explicit ToggleMenuItem(lua_State *L);
    // The index is held within the options; without options it is -1 and
    // the value shows as out of range.
    ToggleMenuItem(const std::string &label, const std::vector<std::string> &options, S32 currentIndex, bool wrap,
                   MenuItemCallback callback, const std::string &help, InputCode key1 = KEY_UNMATCHED,
                   InputCode key2 = KEY_UNMATCHED);

    using MenuItem::render;
    MenuItemType getItemType() const override;
    void render(S32 x, S32 y, S32 textSize, bool isSelected) override;
    S32 getWidth(S32 textSize) override;
    std::string getSpecialEditingInstructions() const override;
    // The chosen option; "" without options.
    std::string getValue() const override;
    bool handleKey(InputCode code) override;
    // Jumps to the next option (wrapping, the current one last) whose first
    // character is the typed one, case ignored.
    void handleTextInput(char ch) override;
    void activatedWithShortcutKey() override;

    void push(lua_State *L) override;

    S32 getIndex() const { return mOptionIndex; }
    void setIndex(S32 index) { mOptionIndex = index; }
    const std::vector<std::string> &getOptions() const { return mOptions; }
    bool wraps() const { return mWrap; }
    // New options; the index is held within them.
    void setOptions(const std::vector<std::string> &options);

  protected:
    std::string getOptionText() const;
    bool hasOption(S32 index) const;
    void choose(S32 index); // stores it, runs the callback, clicks

    S32 mOptionIndex; // the chosen option
    bool mWrap;
    std::vector<std::string> mOptions;
};

class YesNoMenuItem : public ToggleMenuItem
{
    VYN_LUA_DECLARE_CLASS(YesNoMenuItem);

  public:
    // From Lua: label, 1 for "No" or 2 for "Yes", help text.
    explicit YesNoMenuItem(lua_State *L);
    YesNoMenuItem(const std::string &label, S32 currentValue, const std::string &help,
                  InputCode key1 = KEY_UNMATCHED, InputCode key2 = KEY_UNMATCHED);

    S32 getIntValue() const override;
    std::string getValueForWritingToLevelFile() const override; // "yes" or "no"
    void setValue(const std::string &value) override;          // "yes" exactly gives Yes
    void setIntValue(S32 value) override;                       // not 0 gives Yes
    void push(lua_State *L) override;
};

} // namespace Vyn
