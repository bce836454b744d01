// The level editor's face of every object: selection and highlight state and
// the names, help texts and handle sizes the editor shows. The editor sets
// the state; the object answers the texts. Main thread only.
#pragma once

#include "game/objects/MenuItemDesc.h"
#include "tnl/tnlTypes.h"
#include "tnl/tnlVector.h"

#include <string>

namespace Vyn
{
using TNL::F32;
using TNL::S32;
using TNL::U32;

// Handle sizes in pixels at scale 1.
constexpr S32 DefaultDockRadius = 10;
constexpr F32 DefaultEditorRadius = 10;
constexpr S32 NoVertex = -1;

class EditorObject
{
  public:
    EditorObject() = default;
    EditorObject(const EditorObject &) = default;
    EditorObject &operator=(const EditorObject &) = default;
    virtual ~EditorObject() = default;

    // Name of one object, plural for messages, dock label, hover help.
    virtual const char *getOnScreenName() const { return "getOnScreenName method not implemented!"; }
    virtual const char *getPrettyNamePlural() const { return "getPrettyNamePlural method not implemented!"; }
    virtual const char *getOnDockName() const { return "getOnDockName method not implemented!"; }
    virtual const char *getEditorHelpString() const { return "getEditorHelpString method not implemented!"; }
    // The instruction line; empty when the object has no attributes.
    virtual std::string getInstructionMsg(S32 attributeCount) const;
    // Appends the attribute names and their values as text.
    virtual void fillAttributesVectors(TNL::Vector<std::string> &keys, TNL::Vector<std::string> &values) const
    {
    }
    virtual S32 getDockRadius() const { return DefaultDockRadius; }
    virtual F32 getEditorRadius(F32 scale) const { return DefaultEditorRadius * scale; }
    // After the editor moved vertices of the object.
    virtual void onGeomChangedByEditor() {}
    virtual void onAttrsChanging() {}
    // After the attribute menu wrote new values into the object.
    virtual void onAttrsChanged() {}
    // The items of the class's own attribute menu, made once and shared by
    // every object of the class; null for a class without one. The editor
    // builds the menu and ends it with its save item.
    virtual const std::vector<MenuItemDesc> *getAttributeMenu() const { return nullptr; }
    // The object's attributes into the menu's values (one per item, by index).
    virtual void startEditingAttrs(AttributeValues &values) const {}
    // The menu's values back into the object.
    virtual void doneEditingAttrs(const AttributeValues &values) {}

    bool isSelected() const { return mSelected; }
    // Stamps the selection time with the real-time clock, even when the flag
    // does not change.
    void setSelected(bool selected);
    U32 getSelectedTime() const { return mSelectedTime; }
    // A stamp taken elsewhere (a test's clock).
    void setSelectedTime(U32 ms) { mSelectedTime = ms; }
    bool isLitUp() const { return mLitUp; }
    // Clearing the highlight also clears the highlighted vertex.
    void setLitUp(bool litUp);
    bool isVertexLitUp(S32 index) const { return mVertexLitUp == index; }
    void setVertexLitUp(S32 index) { mVertexLitUp = index; }

  private:
    bool mSelected = false;
    U32 mSelectedTime = 0;
    bool mLitUp = false;
    // Vertex under the mouse, NoVertex for none. Starts at vertex 0.
    S32 mVertexLitUp = 0;
};

} // namespace Vyn
