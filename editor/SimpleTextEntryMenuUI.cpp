#include "editor/SimpleTextEntryMenuUI.h"

#include "client/media/RenderUtils.h"
#include "client/media/TextLayout.h"
#include "client/media/VideoSystem.h"
#include "client/ui/UIManager.h"
#include "core/Colors.h"
#include "core/ScreenInfo.h"
#include "editor/EditorUserInterface.h"
#include "game/objects/VtObject.h" // the model's inline members need it

#include <algorithm>

namespace Vyn
{

namespace
{
constexpr S32 BoxSideMargin = 8; // canvas units around the widest line
constexpr S32 BoxTopMargin = 4;
constexpr S32 TitleGap = 8; // between the title and the entry line
constexpr S32 BoxBottomMargin = 10;
const Color BoxFill(0.1f);
const Color BoxOutline(0.5f);
} // namespace

SimpleTextEntryMenuUI::SimpleTextEntryMenuUI(UIClientGame *game, const std::string &title, S32 kind)
    : MenuUserInterface(game, title), mKind(kind)
{
}

void SimpleTextEntryMenuUI::render()
{
    getUIManager()->renderPrevScreen(this);
    if (getMenuItemCount() == 0) return;
    MenuItem *item = getMenuItem(0);
    const ScreenInfo &screen = VideoSystem::getScreenInfo();
    const S32 centreX = screen.getGameCanvasWidth() / 2, centreY = screen.getGameCanvasHeight() / 2;
    const S32 width =
        std::max(getStringWidth(TitleTextSize, getMenuTitle().c_str()), item->getWidth(ItemTextSize));
    const S32 top = centreY - (TitleTextSize + TitleGap + ItemTextSize + BoxTopMargin);
    const S32 bottom = centreY + BoxBottomMargin;
    drawFilledRect(centreX - width / 2 - BoxSideMargin, top, centreX + width / 2 + BoxSideMargin, bottom,
                   BoxFill, BoxOutline);
    glColor(Colors::red);
    drawCenteredString(centreX, top + BoxTopMargin, TitleTextSize, getMenuTitle().c_str());
    item->render(centreX, top + BoxTopMargin + TitleTextSize + TitleGap, ItemTextSize, true);
    if (item->getHelp().empty()) return;
    glColor(Colors::green);
    drawCenteredString(centreX, bottom + BoxTopMargin, HelpTextSize, item->getHelp().c_str());
}

void SimpleTextEntryMenuUI::onEscape()
{
    getUIManager()->returnToPreviousScreen();
}

void SimpleTextEntryMenuUI::doneEditing()
{
    auto *editor =
        static_cast<EditorUserInterface *>(getUIManager()->getScreen(screenKeyOf<EditorUserInterface>()));
    editor->getModel().applyPromptValue(getMenuItem(0)->getValue(), mKind);
    getUIManager()->returnToPreviousScreen();
}

} // namespace Vyn
