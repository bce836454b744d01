// An engineered item with a small triangular body on a wall that, while
// active, owns one ForceField running out along its mount normal to the
// first wall. Disabling it deletes the field; enabling it makes a new one
// (server only). On a database with a wall segment model it also keeps
// where its field would end on that model, for the editor.
//
// Main thread only.
#pragma once

#include "game/ship/EngineeredItem.h"
#include "game/ship/ForceField.h"

namespace Vyn
{

class ForceFieldProjector : public EngineeredItem
{
    TNL_DECLARE_CLASS(ForceFieldProjector);
    VYN_LUA_DECLARE_CLASS(ForceFieldProjector);

  public:
    // The body: a triangle this far out and this wide on each side.
    static constexpr F32 BodyHeight = 15;
    static constexpr F32 BodyHalfWidth = 12;
    static constexpr F32 SelectionOffset = 5;

    // The class registry's: neutral at (0, 0), normal (1, 0).
    ForceFieldProjector();
    ForceFieldProjector(S32 team, const Point &mountPoint, const Point &mountNormal);
    // Lua: (), (point) or (point, team); mounted in the add-target game.
    explicit ForceFieldProjector(lua_State *L);

    static Vector<Point> getProjectorGeometry(const Point &mountPoint, const Point &normal);
    Vector<Point> getObjectGeometry(const Point &mountPoint, const Point &normal) const override
    {
        return getProjectorGeometry(mountPoint, normal);
    }

    ForceField *getField() const { return mField; }
    const Point &getFieldEnd() const { return mFieldEnd; }
    WallSegment *getForceFieldEndSegment() const override { return mEndSegment; }
    void setEndSegment(WallSegment *segment) { mEndSegment = segment; }
    // The wall segment model's field end, and the extent of that beam.
    void updateFieldEnd();
    void onWallsChanged() override { updateFieldEnd(); }

    // Server: makes the field when in a database, not a ghost and without one.
    void onEnabled() override;
    // Deletes the field at once.
    void onDisabled() override;
    // Server only: heals.
    void idle(IdlePath path) override;

    ForceFieldProjector *clone() const override { return new ForceFieldProjector(*this); }
    void onGeomChanged() override;
    bool canBeHostile() const override { return true; }
    bool canBeNeutral() const override { return true; }
    bool hasTeam() const override { return true; }
    F32 getSelectionOffsetMagnitude() const override { return SelectionOffset; }

    using EngineeredItem::render;
    void render() override;
    void renderEditor(F32 scale, bool snappingToWallCorners) override;
    void renderDock() override;
    const char *getOnScreenName() const override { return "ForceFld"; }
    const char *getPrettyNamePlural() const override { return "Force Field Projectors"; }
    const char *getOnDockName() const override { return "ForceFld"; }
    const char *getEditorHelpString() const override
    {
        return "Creates a force field that lets only team members pass. [F]";
    }

    // Lua: no methods of its own. The position is in front of the body; a
    // new team becomes the original team and an active projector's field
    // is made again for it; removal takes the field too.
    void push(lua_State *L) override;
    S32 lua_getPos(lua_State *L) override;
    S32 lua_setTeam(lua_State *L) override;
    S32 lua_removeFromGame(lua_State *L) override;

  protected:
    ForceFieldProjector(const ForceFieldProjector &other) = default;

  private:
    void initialize();
    void createField();

    TNL::SafePtr<ForceField> mField;
    WallSegment *mEndSegment = nullptr; // not owned
    Point mFieldEnd;
};

} // namespace Vyn
