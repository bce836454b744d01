/*
 * Maps an object's type number to an attribute menu and moves values between the two. Kinds listed
 * in a static table of families get one item described here; other kinds are asked for their own
 * item descriptions. Call getAttributeMenu first, then startEditingAttrs to fill the items, and
 * doneEditingAttrs to write them back. A menu is shared by all objects of its slot and holds the
 * values last put in it, so it must be refilled for each object.
 */
#include "editor/EditorAttributeMenuItemBuilder.h"

#include "client/ui/TextEntryMenuItem.h"
#include "editor/EditorMenuItems.h"
#include "editor/QuickMenuUI.h"
#include "game/items/CoreItem.h"
#include "game/items/PickupItem.h"
#include "game/items/Spawn.h"
#include "game/items/TextItem.h"
#include "game/objects/Asteroid.h"
#include "game/objects/ObjType.h"
#include "game/ship/EngineeredItem.h"

#include <array>
#include <cmath>
#include <functional>
#include <initializer_list>

namespace Vyn
{

namespace
{
constexpr S32 MaxTextItemLength = 255;
constexpr F32 CoreHitPointsPerHealth = 1000;
// Keeps the two key ranges of the menu map apart: families use their table index, 0 to 5, while a
// class with type number 7 would get slot 107.
constexpr S32 OwnMenuSlotBase = 100; // + type number: the classes' own menus

// One kind of attribute the editor describes itself: its kinds, its item,
// and how the value goes from the object to the item and back.
struct Family
{
    // An initializer_list does not own its elements. They live as long as the table because it is
    // brace-initialized in place; a Family built elsewhere and copied in would be left with
    // dangling types.
    std::initializer_list<U8> types;
    MenuItemDesc item;
    // Null for the text family, so callers must branch on TextFamily before calling get or set;
    // calling an empty std::function throws.
    std::function<S32(const VtObject &)> get;
    std::function<void(VtObject &, S32)> set;
};

// Unchecked cast: the type number must already have selected the family whose class T is.
template <class T> const T &as(const VtObject &object)
{
    return static_cast<const T &>(object);
}
template <class T> T &as(VtObject &object)
{
    return static_cast<T &>(object);
}

// These are positions in the families() table; reordering its rows means changing them too.
constexpr S32 TextFamily = 0;
constexpr S32 SpawnFamily = 4;

const std::array<Family, 6> &families()
{
    static const std::array<Family, 6> table = {{
        // The text travels as text; the number is unused.
        {{TypeNumber::TextItem}, textEntryDesc("Text: ", "Blah", MaxTextItemLength, "", ""), nullptr, nullptr},
        {{TypeNumber::Asteroid},
         counterDesc("Size:", 3, 1, Asteroid::MinSizeStep, Asteroid::MaxSizeStep, "", "", ""),
         [](const VtObject &o) { return as<Asteroid>(o).getSizeStep(); },
         [](VtObject &o, S32 v) { as<Asteroid>(o).setSizeStep(v); }},
        {{TypeNumber::RepairItem, TypeNumber::EnergyItem},
         counterDesc("Regen Time:", 99, 1, 0, 100, "secs", "No regen",
                     "Time for this item to reappear after it has been picked up"),
         [](const VtObject &o) { return as<PickupItem>(o).getRegenTime(); },
         [](VtObject &o, S32 v) { as<PickupItem>(o).setRegenTime(v); }},
        {{TypeNumber::Turret, TypeNumber::ForceFieldProjector},
         counterDesc("10% Heal:", 99, 1, 0, 100, "secs", "Disabled", "Time for this item to heal itself 10%"),
         [](const VtObject &o) { return as<EngineeredItem>(o).getHealRate(); },
         [](VtObject &o, S32 v) { as<EngineeredItem>(o).setHealRate(v); }},
        {{TypeNumber::ShipSpawn, TypeNumber::FlagSpawn, TypeNumber::AsteroidSpawn},
         counterDesc("Spawn Timer:", 999, 1, 0, 1000, "secs", "Never spawns",
                     "Time it takes for each item to be spawned"),
         [](const VtObject &o) { return as<AbstractSpawn>(o).getSpawnTime(); },
         [](VtObject &o, S32 v) { as<AbstractSpawn>(o).setSpawnTimeValue(v); }},
        // Hit points are thousandths of the stored health, halves rounded up.
        {{TypeNumber::Core}, counterDesc("Hit points:", 40, 1, 1, 1000, "", "", ""),
         [](const VtObject &o) { return S32(std::floor(as<CoreItem>(o).getStartingHealth() * CoreHitPointsPerHealth + 0.5f)); },
         [](VtObject &o, S32 v) { as<CoreItem>(o).setStartingHealth(F32(v)); }},
    }};
    return table;
}

// The family of the type number, or -1.
S32 familyOf(U8 typeNumber)
{
    for (size_t i = 0; i < families().size(); i++)
        for (U8 type : families()[i].types)
            if (type == typeNumber) return S32(i);
    return -1;
}

// The menu's items before its save item.
S32 valueItemCount(const EditorAttributeMenuUI *menu)
{
    return menu->getMenuItemCount() - 1;
}

// Values are matched to items by position alone, so entry i belongs to menu item i.
AttributeValues readValues(const EditorAttributeMenuUI *menu)
{
    AttributeValues values;
    for (S32 i = 0; i < valueItemCount(menu); i++)
        values.push_back(readMenuItemValue(*menu->getMenuItem(i)));
    return values;
}
} // namespace

EditorAttributeMenuItemBuilder::EditorAttributeMenuItemBuilder(UIClientGame *game, EditorUserInterface &editor)
    : game(game), editor(editor)
{
}

// Defined here because the header only forward-declares EditorAttributeMenuUI, and destroying the
// map's unique_ptrs needs the complete type.
EditorAttributeMenuItemBuilder::~EditorAttributeMenuItemBuilder() = default;

EditorAttributeMenuUI *EditorAttributeMenuItemBuilder::getAttributeMenu(VtObject *object)
{
    const U8 type = object->getObjectTypeNumber();
    const S32 family = familyOf(type);
    // A negative default spawn time marks a spawn without a timer to edit.
    if (family == SpawnFamily && static_cast<AbstractSpawn *>(object)->getDefaultSpawnTime() < 0) return nullptr;
    if (family < 0 && !object->getAttributeMenu()) return nullptr;

    const S32 slot = family >= 0 ? family : OwnMenuSlotBase + type;
    // The lookup inserts a null entry on first use, which the reference then fills. It follows the
    // early returns, so kinds without a menu leave no entry.
    std::unique_ptr<EditorAttributeMenuUI> &menu = menus[slot];
    if (menu) return menu.get();

    menu = std::make_unique<EditorAttributeMenuUI>(game, editor);
    if (family >= 0)
        menu->addMenuItem(makeMenuItem(families()[size_t(family)].item));
    else
        for (const MenuItemDesc &desc : *object->getAttributeMenu())
            menu->addMenuItem(makeMenuItem(desc));
    // Installed once per cached menu, so the item being edited arrives as an argument instead of
    // being captured.
    if (family == TextFamily)
        // The level shows the text while it is typed.
        static_cast<TextEntryMenuItem *>(menu->getMenuItem(0))
            ->setTextEditedCallback([](const std::string &text, void *textItem) {
                if (textItem) static_cast<TextItem *>(textItem)->setText(text);
            });
    // Must be added last: valueItemCount takes the final item to be this one and leaves it out of
    // the values.
    addSaveAndQuitMenuItem(menu.get(), SaveAndQuitLabel, SaveAndQuitHelp);
    return menu.get();
}

void EditorAttributeMenuItemBuilder::startEditingAttrs(EditorAttributeMenuUI *menu, VtObject *object) const
{
    const S32 family = familyOf(object->getObjectTypeNumber());
    if (family == TextFamily)
        menu->getMenuItem(0)->setValue(static_cast<TextItem *>(object)->getText());
    else if (family >= 0)
        menu->getMenuItem(0)->setIntValue(families()[size_t(family)].get(*object));
    else
    {
        // Reading the menu first gives the object a list with one entry per item to overwrite. The
        // object must not shorten it, since the loop below indexes it by item count.
        AttributeValues values = readValues(menu);
        object->startEditingAttrs(values);
        for (S32 i = 0; i < valueItemCount(menu); i++)
            setMenuItemValue(*menu->getMenuItem(i), values[size_t(i)]);
    }
}

void EditorAttributeMenuItemBuilder::doneEditingAttrs(EditorAttributeMenuUI *menu, VtObject *object) const
{
    // The menu must be the one made for this object's kind, since the family alone decides how
    // item 0 is read.
    const S32 family = familyOf(object->getObjectTypeNumber());
    if (family == TextFamily)
        static_cast<TextItem *>(object)->setText(menu->getMenuItem(0)->getValue());
    else if (family >= 0)
        families()[size_t(family)].set(*object, menu->getMenuItem(0)->getIntValue());
    else
        object->doneEditingAttrs(readValues(menu));
}

} // namespace Vyn
