/*
 * Sets up a centred one-line prompt and, when it is finished, passes the text and the prompt's
 * kind to the editor's model.
 */
#include "editor/SimpleTextEntryMenuUI.h"

#include "client/ui/UIManager.h"
#include "editor/EditorUserInterface.h"
#include "game/objects/VtObject.h" // the model's inline members need it

namespace Vyn
{

SimpleTextEntryMenuUI::SimpleTextEntryMenuUI(UIClientGame *game, const std::string &title, S32 kind)
    : QuickMenuUI(game), mKind(kind)
{
    setMenuTitle(title);
    anchorAtCanvasCentre();
    setHighlightSuppressed(true);
}

void SimpleTextEntryMenuUI::doneEditing()
{
    // Without an entry line there is no text to apply, so the model is left alone.
    if (getMenuItemCount() == 0) return;
    getUIManager()->getScreen<EditorUserInterface>()->getModel().applyPromptValue(getMenuItem(0)->getValue(), mKind);
}

} // namespace Vyn
