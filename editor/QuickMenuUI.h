// Small menus drawn over the level editor beside the thing they concern: a
// boxed title and items at an anchor point, kept on the canvas, with the
// selected item's help under or over the box. The attribute menu edits the
// selected objects; the prompts (SimpleTextEntryMenuUI) ask for one value.
// Each derived menu says what finishing it does (doneEditing); Esc returns
// to the editor without it.
//
// Main thread only; drawing needs the video system's context and the fonts.
#pragma once

#include "client/ui/MenuUserInterface.h"
#include "core/Point.h"

#include <string>

namespace Vyn
{

class EditorUserInterface;
class VtObject;

class QuickMenuUI : public MenuUserInterface
{
  public:
    static constexpr S32 NormalTextSize = 20;
    static constexpr S32 SmallTextSize = 12;
    static constexpr S32 ItemGap = 6;
    static constexpr S32 TitleSize = 12;
    static constexpr S32 HelpSize = 20;
    static constexpr S32 BoxSideMargin = 8;  // beside the widest line
    static constexpr S32 BoxBottomDrop = 10; // below the anchor
    static constexpr S32 BoxTopRise = 6 + 12 + 4;
    static constexpr S32 TitleDrop = 4;        // from the box's top
    static constexpr S32 FirstItemDrop = 20;   // from the title's top
    static constexpr S32 LastItemExtraGap = 5; // before the last item
    static constexpr S32 HelpGap = 4;          // between the box and the help

    explicit QuickMenuUI(UIClientGame *game);
    ~QuickMenuUI() override;

    // The editor, then the box at the anchor, shifted onto the canvas.
    void render() override;
    // The editor adjusts its view, then the anchor follows the canvas size.
    void onDisplayModeChange() override;
    bool usesEditorScreenMode() const override { return true; }
    void initialize() override;
    S32 getYStart() const override { return firstItemY; }
    S32 getTextSize(S32 size) const override;
    S32 getGap(S32 size) const override { return ItemGap; }
    // The first item until the menu has been drawn once.
    S32 getSelectedMenuItem() override;
    void onEscape() override;

    virtual std::string getTitle() const { return std::string(); }
    virtual void doneEditing() {}

    // doneEditing, then back to the editor.
    void doneEditingAndReturn();

    void setAnchor(const Point &canvas) { anchor = canvas; }
    void anchorAtCanvasCentre();
    const Point &getAnchor() const { return anchor; }
    void setHighlightSuppressed(bool suppressed) { highlightSuppressed = suppressed; }

    // Where the box lands for the present items and canvas: the box and the
    // x everything is centred on.
    struct Layout
    {
        F32 left = 0, right = 0, top = 0, bottom = 0;
        F32 centreX = 0;
    };
    Layout computeLayout();

  protected:
    Point anchor;
    S32 firstItemY = -1;
    bool highlightSuppressed = false;

  private:
    void renderItems(const Layout &box, S32 y);
    void renderHelp(const Layout &box) const;
};

// Appends an item of small size and no shortcut keys whose activation
// finishes the menu and returns to the editor.
void addSaveAndQuitMenuItem(QuickMenuUI *menu, const std::string &label, const std::string &help);

inline constexpr const char *SaveAndQuitLabel = "Save and quit";
inline constexpr const char *SaveAndQuitHelp = "Saves and quits";

// The attribute menu of one object family; the editor's builder makes one
// per family and fills it from the object each time it opens.
class EditorAttributeMenuUI : public QuickMenuUI
{
  public:
    EditorAttributeMenuUI(UIClientGame *game, EditorUserInterface &editor);

    // "Attributes for " and the object's name, or the count and plural
    // name of the selected objects.
    std::string getTitle() const override;
    // The values into the object, then into the other selected objects of
    // its type.
    void doneEditing() override;

    // The builder copies the object's attribute into the items.
    void startEditingAttrs(VtObject *object);
    void doneEditingAttrs(VtObject *object);
    VtObject *getObject() const { return object; }

  private:
    EditorUserInterface &editor;
    VtObject *object = nullptr; // valid only while the menu is open
};

} // namespace Vyn
