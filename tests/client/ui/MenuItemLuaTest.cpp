// Menu items built by scripts: each constructor's argument rules (clamped
// values, the toggle's fourth argument, defaults), its errors for missing or
// wrong arguments, pushing items as their own class, and a script's handle
// going defunct when the program destroys the item, in the editor-plugin
// context as well.
#include "client/ui/CounterMenuItem.h"
#include "client/ui/MenuItem.h"
#include "client/ui/TextEntryMenuItem.h"
#include "client/ui/ToggleMenuItem.h"
#include "tests/scripting/ScriptTestFolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace Vyn;

namespace
{

// Runs one-line Lua scripts that build menu items and checks the C++ objects behind them. build()
// makes a fresh runner, lets the script store its item in the global "item", and fetches it from
// the script's table, filed in the registry under the runner's id. The runner member keeps that
// script, so itemIsLive() can look up the same name later, and the next build() replaces it. The
// tests cast each result to the class they expect, so an item of the wrong class fails like one
// never built.
class MenuItemLua : public ScriptTestFolder
{
  protected:
    // Runs "item = <expression>" in a script of its own and answers the
    // item it built (null when the script failed or built none).
    MenuItem *build(const std::string &expression, S32 context = LevelgenContext)
    {
        runner = std::make_unique<TestRunner>();
        runner->setScriptContext(context);
        // The item is assigned without "local", so it stays in the script's table after main
        // returns.
        if (!runText(*runner, "function main() item = " + expression + " end")) return nullptr;
        lua_getfield(L(), LUA_REGISTRYINDEX, runner->getScriptId().c_str());
        lua_getfield(L(), -1, "item");
        MenuItem *item = toLuaObject<MenuItem>(L(), -1);
        // Clearing the stack drops only the temporary references; the script's table still holds
        // the handle.
        lua_settop(L(), 0);
        return item;
    }

    // Whether the script's "item" still names a live item.
    bool itemIsLive()
    {
        // Goes through the script's handle and not a C++ pointer, so it may be asked after the
        // item is deleted. It needs an earlier build(), as it reads the runner.
        lua_getfield(L(), LUA_REGISTRYINDEX, runner->getScriptId().c_str());
        lua_getfield(L(), -1, "item");
        const bool live = toLuaObject<MenuItem>(L(), -1) != nullptr;
        lua_settop(L(), 0);
        return live;
    }

    std::unique_ptr<TestRunner> runner;
};

TEST_F(MenuItemLua, ConstructorsReadTheirArgumentsWithDefaultsAndClamps)
{
    auto *counter = dynamic_cast<CounterMenuItem *>(build("CounterMenuItem('Count', 500, 10, 0, 100)"));
    ASSERT_NE(counter, nullptr);
    EXPECT_EQ(counter->getIntValue(), 100);
    EXPECT_EQ(counter->getLabel(), "Count");
    EXPECT_EQ(counter->getKey1(), KEY_NONE);

    // The wrong-typed minimum becomes 0, which lifts -5 to 0; a counter at its minimum then shows
    // "none" instead of a number with "ships".
    counter = dynamic_cast<CounterMenuItem *>(build("CounterMenuItem('N', -5, 1, 'x', 50, 'ships', 'none', 'How many')"));
    ASSERT_NE(counter, nullptr);
    EXPECT_EQ(counter->getMinValue(), 0); // a present argument that is no number takes its default
    EXPECT_EQ(counter->getMaxValue(), 50);
    EXPECT_EQ(counter->getIntValue(), 0);
    EXPECT_EQ(counter->getDisplayText(), "none");
    EXPECT_EQ(counter->getHelp(), "How many");

    // Position 5 lies beyond the two options and is held to the last one; further down, -3 is held
    // to the first.
    auto *toggle = dynamic_cast<ToggleMenuItem *>(build("ToggleMenuItem('Mode', {'one', 'two'}, 5)"));
    ASSERT_NE(toggle, nullptr);
    EXPECT_EQ(toggle->getValue(), "two");
    EXPECT_FALSE(toggle->wraps());
    EXPECT_EQ(toggle->getKey1(), KEY_NONE);
    EXPECT_EQ(toggle->getKey2(), KEY_NONE);

    // A boolean in fourth place sets wrapping; a string there, as in the next case, is the help
    // text and leaves wrapping off.
    toggle = dynamic_cast<ToggleMenuItem *>(build("ToggleMenuItem('Mode', {'one', 'two'}, 1, true)"));
    ASSERT_NE(toggle, nullptr);
    EXPECT_TRUE(toggle->wraps());
    EXPECT_EQ(toggle->getHelp(), "");

    toggle = dynamic_cast<ToggleMenuItem *>(build("ToggleMenuItem('Mode', {'one', 7}, -3, 'Pick one')"));
    ASSERT_NE(toggle, nullptr);
    EXPECT_EQ(toggle->getHelp(), "Pick one");
    EXPECT_FALSE(toggle->wraps());
    EXPECT_EQ(toggle->getValue(), "one");
    EXPECT_EQ(toggle->getOptions()[1], "7"); // numbers are texts

    auto *yesNo = dynamic_cast<YesNoMenuItem *>(build("YesNoMenuItem('Sure?', 2, 'Really')"));
    ASSERT_NE(yesNo, nullptr);
    EXPECT_EQ(yesNo->getValue(), "Yes");
    EXPECT_TRUE(yesNo->wraps());
    EXPECT_EQ(yesNo->getKey1(), KEY_UNMATCHED);
    yesNo = dynamic_cast<YesNoMenuItem *>(build("YesNoMenuItem('Sure?', 9)"));
    ASSERT_NE(yesNo, nullptr);
    EXPECT_EQ(yesNo->getValue(), "Yes");

    // The starting text is cut to 256 characters, not to the editor's default limit of 32, so a
    // value can begin longer than typing would allow.
    auto *text = dynamic_cast<TextEntryMenuItem *>(build("TextEntryMenuItem(nil, string.rep('a', 300), 'empty')"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->getLabel(), "TextEntryMenuItem constructor");
    EXPECT_EQ(text->getValue().size(), 256u);
    EXPECT_EQ(text->getLineEditor().getMaxLength(), 32);
    text = dynamic_cast<TextEntryMenuItem *>(build("TextEntryMenuItem('Name', '', 'nobody', 8, 'Your name')"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->getValueForWritingToLevelFile(), "nobody");
    EXPECT_EQ(text->getLineEditor().getMaxLength(), 8);
    EXPECT_EQ(text->getHelp(), "Your name");

    MenuItem *plain = build("MenuItem('ignored')");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->getLabel(), "");
    EXPECT_EQ(plain->getItemType(), MenuItemTypePlain);
}

TEST_F(MenuItemLua, WrongArgumentsRaiseTheConstructorsMessages)
{
    const struct
    {
        const char *expression;
        const char *logged; // a line of the error log
    } cases[] = {
        {"ToggleMenuItem('Mode', {'one', true})",
         "ToggleMenuItem constructor expected a table of strings -- invalid value at stack position 2, table element 2"},
        {"ToggleMenuItem('Mode', 'one')", "ToggleMenuItem constructor expected table arg (which I wanted to convert "
                                          "to a string vector) at position 2"},
        {"ToggleMenuItem(nil, {})", "ToggleMenuItem constructor expected string arg at position 1"},
        {"YesNoMenuItem({})", "YesNoMenuItem constructor expected string arg at position 1"},
        {"CounterMenuItem('Count')", "Error constructing CounterMenuItem -- please see documentation"},
        {"CounterMenuItem('Count', 'many')", "CounterMenuItem constructor expected numeric arg at position 2"},
    };
    for (const auto &c : cases)
    {
        // A new capture for each case keeps a message logged by an earlier one from satisfying
        // this check.
        LogCapture errors(TNL::LogError);
        EXPECT_EQ(build(c.expression), nullptr) << c.expression;
        EXPECT_TRUE(errors.contains(c.logged)) << c.expression;
    }

    LogCapture usage(1u << 23);
    build("CounterMenuItem()");
    ASSERT_EQ(usage.lines.size(), 1u);
    // With position 0, rfind matches only at the very start, so the rest of the usage line may
    // change freely.
    EXPECT_EQ(usage.lines[0].rfind("Usage: CounterMenuItem(<display val (str)>", 0), 0u);
}

TEST_F(MenuItemLua, ItemsArePushedAsTheirOwnClass)
{
    // These items are made by C++ and not by a script. The time counter has no script class of its
    // own expected here: it goes out as a CounterMenuItem.
    TimeCounterMenuItem time("Time", 60, 600, "", "", 1);
    TextEntryMenuItem text("Name", "", "", "", 8);
    YesNoMenuItem yesNo("Sure", 0, "");
    MenuItem plain("Plain");
    const struct
    {
        MenuItem *item;
        const char *className;
    } cases[] = {{&time, "CounterMenuItem"},
                 {&text, "TextEntryMenuItem"},
                 {&yesNo, "YesNoMenuItem"},
                 {&plain, "MenuItem"}};
    for (const auto &c : cases)
    {
        c.item->push(L());
        lua_getmetatable(L(), -1);
        luaL_getmetatable(L(), c.className);
        // The stack holds the item, its own metatable and the named class's metatable, in that
        // order. Comparing the top two tells the exact class, and the item is at -3.
        EXPECT_TRUE(lua_rawequal(L(), -1, -2)) << c.className;
        EXPECT_TRUE(isLuaObjectOfClass(L(), -3, "MenuItem"));
        lua_settop(L(), 0);
    }
}

TEST_F(MenuItemLua, AKeptItemGoesDefunctWhenTheProgramDestroysIt)
{
    for (const S32 context : {LevelgenContext, PluginContext})
    {
        MenuItem *item = build("CounterMenuItem('Count', 5)", context);
        ASSERT_NE(item, nullptr);
        // Ownership has to pass to the program before the collection and the delete below, or the
        // collector would still count the item as its own to destroy.
        item->takeOverFromLua();
        // The program owns it now: a collection leaves it alone.
        lua_gc(L(), LUA_GCCOLLECT, 0);
        ASSERT_TRUE(itemIsLive());
        delete item; // the menu holding it was rebuilt
        EXPECT_FALSE(itemIsLive()) << context;
        // The script still holds the dead handle here, so the collector has to cope with a handle
        // whose item is gone.
        lua_gc(L(), LUA_GCCOLLECT, 0);
    }

    // An item the script dropped before the program took it dies with its handle.
    const S32 proxies = getLuaProxyCount();
    ASSERT_NE(build("CounterMenuItem('Count', 5)"), nullptr);
    // The script's table refers to the item, so the runner must go before the collection can free
    // the handle.
    runner.reset();
    lua_gc(L(), LUA_GCCOLLECT, 0);
    // The loop's last script was still alive when the count was taken, and its handle may go as
    // well, hence "at most" and not "equal".
    EXPECT_LE(getLuaProxyCount(), proxies);
}

} // namespace
