// A line of text placed in a level, drawn from its start along its line in
// its team's colour, seen only by its team's players (everybody when it is
// neutral). Its letter size follows from the line's length and the text's
// width so that the text fills the line; the size kept is always 10..255.
//
// Level line: "TextItem team x0 y0 x1 y1 size text ...". Main thread only.
#pragma once

#include "game/items/SimpleLine.h"
#include "tnl/tnlNetBase.h"

#include <string>

namespace Vyn
{

class TextItem : public SimpleLine
{
    TNL_DECLARE_CLASS(TextItem);
    VYN_LUA_DECLARE_CLASS(TextItem);

  public:
    static constexpr F32 MinTextSize = 10;
    static constexpr F32 MaxTextSize = 255;
    static constexpr F32 MeasureSize = 120; // texts are measured at this size
    static constexpr S32 MinArgCount = 7;
    static constexpr U8 SizeBitCount = 8;
    static constexpr U8 MaxSentTextLength = 255;
    static constexpr S32 SizeDecimals = 3;
    static constexpr U32 TextMask = VtObject::GeomMask; // geometry, size and text

    // Size 0, empty text, ghostable, type TextItem.
    TextItem();
    // Lua: () or two points and the text, which sizes the letters.
    explicit TextItem(lua_State *L);
    TextItem *clone() const override { return new TextItem(*this); }

    // The bounding box of the text's rotated rectangle.
    Rect calcExtents() override;
    void onGeomChanging() override { onGeomChanged(); }
    // The size follows the line; marks TextMask.
    void onGeomChanged() override;
    // The first two points; the size is kept.
    void setGeom(const Vector<Point> &points) override;
    void setGeom(const Point &start, const Point &end);
    const Vector<Point> *getCollisionPoly() const override { return nullptr; }
    void onAddedToGame(ObjectHost *game) override;
    S32 getRenderSortValue() const override { return 1; }
    bool collide(VtObject *other) override { return false; }
    bool canBeHostile() const override { return true; }
    bool canBeNeutral() const override { return true; }
    bool hasTeam() const override { return true; }

    bool processArguments(S32 argc, const char **argv, ObjectHost *game) override;
    std::string toLevelCode() const override;
    void newObjectFromDock(F32 gridSize) override;

    // Stores the text, then the size follows (onGeomChanged).
    void setText(const std::string &text);
    const std::string &getText() const { return mText; }
    // Clamped to MinTextSize..MaxTextSize; NaN gives MaxTextSize.
    void setSize(F32 size);
    F32 getSize() const { return mSize; }
    // The size at which the text's width is the line's length.
    void recalcTextSize();
    // Whether the local player may see the item (no ship sees every item).
    bool isVisibleTo(const VtObject *localShip) const;

    // Both ends, the size, the team and the first 255 characters, whatever
    // the mask; the receiver recomputes the size from what it got.
    U32 writeUpdate(TNL::GhostConnection *connection, U32 updateMask, TNL::BitStream *stream) override;
    void readUpdate(TNL::GhostConnection *connection, TNL::BitStream *stream) override;

    using SimpleLine::render;
    void render() override;
    Color getEditorRenderColor() const override { return Color(0, 0, 1); }
    void renderEditorItem() override;
    const char *getOnScreenName() const override { return "Text"; }
    const char *getPrettyNamePlural() const override { return "TextItems"; }
    const char *getOnDockName() const override { return "TextItem"; }
    const char *getEditorHelpString() const override
    {
        return "Draws a bit of text on the map.  Visible only to team, or to all if neutral.";
    }
    std::string getInstructionMsg(S32 attributeCount) const override { return "[Enter] to edit text"; }
    // The size follows an edited text.
    void onAttrsChanging() override { onGeomChanged(); }
    void onAttrsChanged() override { onGeomChanged(); }
    void fillAttributesVectors(Vector<std::string> &keys, Vector<std::string> &values) const override;

    // The text's width at size 1, in level units: the width the client's
    // fonts give when it has any, else the built-in stroke font's.
    static F32 getUnitTextWidth(const std::string &text);

    // Lua: "setText", "getText".
    void push(lua_State *L) override;
    S32 lua_setText(lua_State *L);
    S32 lua_getText(lua_State *L);

  protected:
    TextItem(const TextItem &other) = default;

  private:
    F32 mSize = 0;
    std::string mText;
};

} // namespace Vyn
