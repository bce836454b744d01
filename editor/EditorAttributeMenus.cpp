// The editor screen's attribute-menu commands: opening the menu of the
// selection and handing its saved values to the similar selected objects.
#include "editor/EditorAttributeMenuItemBuilder.h"
#include "editor/EditorUserInterface.h"
#include "editor/QuickMenuUI.h"

#include "client/ui/UIManager.h"
#include "game/objects/VtObject.h"

namespace Vyn
{

namespace
{
// The selected objects of the level in level order.
std::vector<VtObject *> selectedObjects(const EditorModel &model)
{
    std::vector<VtObject *> selected;
    for (DatabaseObject *databaseObject : *model.getLevelDatabase()->getObjectList())
    {
        auto *object = static_cast<VtObject *>(databaseObject);
        if (object->isSelected()) selected.push_back(object);
    }
    return selected;
}

// The midpoint of the first two vertices (the only one of a point object).
Point menuAnchorPoint(const VtObject &object)
{
    if (object.getVertCount() < 2) return object.getVert(0);
    return (object.getVert(0) + object.getVert(1)) * 0.5f;
}
} // namespace

EditorAttributeMenuItemBuilder &EditorUserInterface::getAttributeMenuBuilder()
{
    if (!attributeMenuBuilder) attributeMenuBuilder = std::make_unique<EditorAttributeMenuItemBuilder>(getGame(), *this);
    return *attributeMenuBuilder;
}

void EditorUserInterface::openAttributeMenu()
{
    const std::vector<VtObject *> selected = selectedObjects(model);
    if (selected.empty()) return;
    VtObject *object = selected.front();
    for (VtObject *other : selected)
        if (other->getObjectTypeNumber() != object->getObjectTypeNumber()) other->unselect();

    EditorAttributeMenuUI *menu = getAttributeMenuBuilder().getAttributeMenu(object);
    if (!menu) return;
    menu->setAnchor(model.levelToCanvas(menuAnchorPoint(*object)));
    menu->startEditingAttrs(object);
    getUIManager()->activateScreen(menu);
    model.saveUndoState(false);
}

void EditorUserInterface::applyAttributesToSimilar(EditorAttributeMenuUI *menu, VtObject *object)
{
    object->onAttrsChanged();
    for (VtObject *other : selectedObjects(model))
    {
        if (other == object || other->getObjectTypeNumber() != object->getObjectTypeNumber()) continue;
        getAttributeMenuBuilder().doneEditingAttrs(menu, other);
        other->onAttrsChanged();
    }
    model.setNeedsSave(true);
    model.autoSave();
}

} // namespace Vyn
