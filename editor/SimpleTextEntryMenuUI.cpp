#include "editor/SimpleTextEntryMenuUI.h"

#include "client/media/VideoSystem.h"
#include "client/ui/UIManager.h"
#include "core/ScreenInfo.h"
#include "editor/EditorUserInterface.h"
#include "game/objects/VtObject.h" // the model's inline members need it

namespace Vyn
{

SimpleTextEntryMenuUI::SimpleTextEntryMenuUI(UIClientGame *game, const std::string &title, S32 kind)
    : QuickMenuUI(game), mKind(kind)
{
    setMenuTitle(title);
    const ScreenInfo &screen = VideoSystem::getScreenInfo();
    setAnchor(Point(F32(screen.getGameCanvasWidth()) / 2, F32(screen.getGameCanvasHeight()) / 2));
    setHighlightSuppressed(true);
}

void SimpleTextEntryMenuUI::doneEditing()
{
    if (getMenuItemCount() == 0) return;
    getUIManager()->getScreen<EditorUserInterface>()->getModel().applyPromptValue(getMenuItem(0)->getValue(), mKind);
}

} // namespace Vyn
