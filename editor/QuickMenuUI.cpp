/*
 * Lays out and draws a small boxed menu over the previous screen, and carries edited values back
 * when the menu is finished. Each render computes the box afresh from the anchor, title and items,
 * then draws box, title, items and help from that one layout. Drawing also sets firstItemY, whose
 * negative start value tells getSelectedMenuItem that nothing has been drawn yet. Finishing goes
 * through the virtual doneEditing and then onEscape, while onEscape alone leaves without applying.
 * The attribute menu plugs into this by remembering one object and letting the editor's builder
 * move values between it and the items.
 */
#include "editor/QuickMenuUI.h"

#include "client/ui/UIManager.h"
#include "core/Colors.h"
#include "core/ScreenInfo.h"
#include "editor/EditorAttributeMenuItemBuilder.h"
#include "editor/EditorUserInterface.h"
#include "game/objects/VtObject.h"
#include "media/FontManager.h"
#include "media/RenderUtils.h"
#include "media/TextLayout.h"
#include "media/VideoSystem.h"

#include <GL/gl.h>

#include <algorithm>

namespace Vyn
{

namespace
{
constexpr F32 BoxFillGrey = 0.1f;
constexpr F32 BoxOutlineGrey = 0.5f;
constexpr S32 HighlightLeftInset = 3;
constexpr S32 HighlightRightInset = 4;
constexpr S32 LastItemHighlightRise = 2;
constexpr S32 HighlightDrop = 5; // below the text

const ScreenInfo &screenInfo()
{
    return VideoSystem::getScreenInfo();
}

// How far the span [low, high] must move to lie within [0, limit]: right or
// down when it starts before 0, else left or up when it ends past limit.
F32 shiftOntoCanvas(F32 low, F32 high, F32 limit)
{
    // With a limit of 800, a span from -10 to 90 moves by 10, and one from 750 to 850 moves by
    // -50.
    if (low < 0) return -low;
    if (high > limit) return limit - high;
    return 0;
}
} // namespace

// ---- QuickMenuUI ----

QuickMenuUI::QuickMenuUI(UIClientGame *game) : MenuUserInterface(game)
{
    // The qualified name makes it plain that this class's version runs; during construction a
    // derived override would not be reached anyway.
    QuickMenuUI::initialize();
}

QuickMenuUI::~QuickMenuUI() = default;

void QuickMenuUI::anchorAtCanvasCentre()
{
    const ScreenInfo &screen = VideoSystem::getScreenInfo();
    setAnchor(Point(F32(screen.getGameCanvasWidth()) / 2, F32(screen.getGameCanvasHeight()) / 2));
}

void QuickMenuUI::initialize()
{
    MenuUserInterface::initialize();
    // Negative means not drawn yet; render sets the real position.
    firstItemY = -1;
    highlightSuppressed = false;
}

S32 QuickMenuUI::getTextSize(S32 size) const
{
    return size == MenuItemSizeNormal ? NormalTextSize : SmallTextSize;
}

S32 QuickMenuUI::getSelectedMenuItem()
{
    return firstItemY < 0 ? 0 : MenuUserInterface::getSelectedMenuItem();
}

void QuickMenuUI::onEscape()
{
    if (UIManager *manager = getUIManager()) manager->returnToPreviousScreen();
}

void QuickMenuUI::doneEditingAndReturn()
{
    // The values must be applied while the menu is still open, before onEscape switches screens.
    doneEditing();
    onEscape();
}

void QuickMenuUI::onDisplayModeChange()
{
    UIManager *manager = getUIManager();
    if (UserInterface *editor = manager ? manager->getPrevScreen() : nullptr) editor->onDisplayModeChange();
    const ScreenInfo &screen = screenInfo();
    // The anchor keeps its relative place: x of 400 on a canvas 800 wide becomes 500 on one 1000
    // wide. A previous size of zero is skipped, as it would divide by zero.
    if (screen.getPrevCanvasWidth() > 0)
        anchor.x *= F32(screen.getGameCanvasWidth()) / F32(screen.getPrevCanvasWidth());
    if (screen.getPrevCanvasHeight() > 0)
        anchor.y *= F32(screen.getGameCanvasHeight()) / F32(screen.getPrevCanvasHeight());
}

QuickMenuUI::Layout QuickMenuUI::computeLayout()
{
    const std::string title = getTitle();
    S32 width = getStringWidth(TitleSize, title.c_str());
    S32 itemsHeight = 0;
    for (const MenuItemPtr &item : mMenuItems)
    {
        const S32 textSize = getTextSize(item->getSize());
        width = std::max(width, item->getWidth(textSize));
        // Same step as in renderItems, so both must change together or the items no longer fit the
        // box.
        itemsHeight += textSize + getGap(item->getSize());
    }

    Layout box;
    box.left = anchor.x - (F32(width) / 2 + BoxSideMargin);
    box.right = anchor.x + F32(width) / 2 + BoxSideMargin;
    box.bottom = anchor.y + BoxBottomDrop;
    // The box grows upward from the anchor. With one normal item, itemsHeight is 20 + 6 = 26, so
    // an anchor at y 300 gives a bottom of 310 and a top of 300 - 22 - 26 = 252.
    box.top = anchor.y - BoxTopRise - F32(itemsHeight);

    const ScreenInfo &screen = screenInfo();
    const F32 dx = shiftOntoCanvas(box.left, box.right, F32(screen.getGameCanvasWidth()));
    const F32 dy = shiftOntoCanvas(box.top, box.bottom, F32(screen.getGameCanvasHeight()));
    box.left += dx;
    box.right += dx;
    box.top += dy;
    box.bottom += dy;
    // The centre moves with the box, so title and items stay centred in it. A box 116 wide
    // anchored at x 30 would start at -28; it shifts by 28 and centres on 58.
    box.centreX = anchor.x + dx;
    return box;
}

void QuickMenuUI::render()
{
    // The screen beneath is drawn first so that the box covers it.
    if (UIManager *manager = getUIManager()) manager->renderPrevScreen(this);
    // Pushed before computeLayout because the text widths are measured there; the pop at the end
    // must match.
    FontManager::pushFontContext(MenuContext);

    const Layout box = computeLayout();
    glColor(BoxFillGrey);
    drawFilledRect(box.left, box.top, box.right, box.bottom);
    glColor(BoxOutlineGrey);
    drawHollowRect(box.left, box.top, box.right, box.bottom);

    const F32 titleTop = box.top + TitleDrop;
    glColor(Colors::red);
    drawCenteredString(box.centreX, titleTop, TitleSize, getTitle().c_str());

    firstItemY = S32(titleTop) + FirstItemDrop;
    renderItems(box, firstItemY);
    renderHelp(box);
    FontManager::popFontContext();
}

void QuickMenuUI::renderItems(const Layout &box, S32 y)
{
    const S32 count = getMenuItemCount();
    for (S32 i = 0; i < count; i++)
    {
        // A copy: an item's drawing may rebuild the list.
        const MenuItemPtr item = mMenuItems[size_t(i)];
        const bool last = i == count - 1;
        // Sets the last item a little apart from the others. computeLayout does not count this
        // gap, so it uses up part of the room above the box's bottom edge.
        if (last) y += LastItemExtraGap;
        const S32 textSize = getTextSize(item->getSize());
        const bool selected = i == mSelectedIndex;
        if (selected && !highlightSuppressed)
            drawMenuItemHighlight(S32(box.left) + HighlightLeftInset, y - (last ? LastItemHighlightRise : 0),
                                  S32(box.right) - HighlightRightInset, y + textSize + HighlightDrop, false);
        item->render(S32(box.centreX), y, textSize, selected);
        y += textSize + getGap(item->getSize());
    }
}

void QuickMenuUI::renderHelp(const Layout &box) const
{
    const MenuItemPtr item = getSelectedItem();
    if (!item) return;
    const std::string help = item->getHelp();
    const ScreenInfo &screen = screenInfo();
    const F32 halfWidth = F32(getStringWidth(HelpSize, help.c_str())) / 2;
    F32 x = box.centreX;
    // Long help can be wider than the box, so it is shifted onto the canvas separately.
    x += shiftOntoCanvas(x - halfWidth, x + halfWidth, F32(screen.getGameCanvasWidth()));

    F32 y = box.bottom + HelpGap;
    // Help goes above the box when it would not fit below. On a canvas 600 high with the box
    // ending at 590, it would span 594 to 614, so it moves up.
    if (y + HelpSize > F32(screen.getGameCanvasHeight())) y = box.top - HelpGap - HelpSize;
    glColor(Colors::green);
    drawCenteredString(x, y, HelpSize, help.c_str());
}

void addSaveAndQuitMenuItem(QuickMenuUI *menu, const std::string &label, const std::string &help)
{
    // The item holds a plain pointer to the menu, which must therefore outlive it; the menu keeps
    // the item in its own list.
    auto item = std::make_shared<MenuItem>(label, [menu](UIClientGame *, S32) { menu->doneEditingAndReturn(); },
                                           help);
    item->setSize(MenuItemSizeSmall);
    menu->addMenuItem(item);
}

// ---- EditorAttributeMenuUI ----

EditorAttributeMenuUI::EditorAttributeMenuUI(UIClientGame *game, EditorUserInterface &editor)
    : QuickMenuUI(game), editor(editor)
{
}

std::string EditorAttributeMenuUI::getTitle() const
{
    if (!object) return "Attributes for ";
    const S32 selected = editor.getModel().countSelected();
    if (selected == 1) return std::string("Attributes for ") + object->getOnScreenName();
    return "Attributes for " + std::to_string(selected) + " " + object->getPrettyNamePlural();
}

void EditorAttributeMenuUI::startEditingAttrs(VtObject *editedObject)
{
    // Set before the builder is called, since the builder is handed this menu and the title
    // depends on the object.
    object = editedObject;
    setAssociatedObject(editedObject);
    editor.getAttributeMenuBuilder().startEditingAttrs(this, editedObject);
}

void EditorAttributeMenuUI::doneEditingAttrs(VtObject *editedObject)
{
    editor.getAttributeMenuBuilder().doneEditingAttrs(this, editedObject);
}

void EditorAttributeMenuUI::doneEditing()
{
    if (!object) return;
    doneEditingAttrs(object);
    // The edited object has received its values by now, before the other selected objects are
    // handled.
    editor.applyAttributesToSimilar(this, object);
}

} // namespace Vyn
