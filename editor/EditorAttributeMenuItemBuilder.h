// Makes the level editor's attribute menus: one for each family of object
// kinds the editor describes itself (text, asteroid size, regeneration,
// healing, spawn timer, core hit points), and one for each class that gives
// its own item descriptions (lines, speed zones). Each menu is made on
// first use, ends with "Save and quit", and is kept for later openings;
// copying values between a menu and an object goes through here. The
// editor owns one. Main thread only.
#pragma once

#include "tnl/tnlTypes.h"

#include <map>
#include <memory>

namespace Vyn
{

using TNL::S32;

class EditorAttributeMenuUI;
class EditorUserInterface;
class UIClientGame;
class VtObject;

class EditorAttributeMenuItemBuilder
{
  public:
    EditorAttributeMenuItemBuilder(UIClientGame *game, EditorUserInterface &editor);
    virtual ~EditorAttributeMenuItemBuilder();

    // The menu for the object's kind, or null when the kind has none (a
    // ship spawn among them).
    EditorAttributeMenuUI *getAttributeMenu(VtObject *object);
    // The object's attributes into the menu's items.
    void startEditingAttrs(EditorAttributeMenuUI *menu, VtObject *object) const;
    // The menu's items into the object.
    void doneEditingAttrs(EditorAttributeMenuUI *menu, VtObject *object) const;

  private:
    EditorAttributeMenuUI *makeMenu(S32 slot);

    UIClientGame *game;
    EditorUserInterface &editor;
    // Keyed by family for the editor's own menus, by negated type number
    // for the classes' own.
    std::map<S32, std::unique_ptr<EditorAttributeMenuUI>> menus;
};

} // namespace Vyn
