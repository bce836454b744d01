// An object's vertices and editor state as the vertex-marker renderer reads
// them. Made on the stack for one drawing; the object outlives it.
#pragma once

#include "game/objects/VtObject.h"
#include "media/render/EditorRenderers.h"

namespace Vyn
{

class EditorVertexView : public EditorVertexSource
{
  public:
    explicit EditorVertexView(const VtObject &object) : mObject(object) {}

    S32 getVertexCount() const override { return mObject.getVertCount(); }
    Point getVertex(S32 index) const override { return mObject.getVert(index); }
    bool isVertexSelected(S32 index) const override { return mObject.isVertSelected(index); }
    bool anyVertexSelected() const override { return mObject.anyVertSelected(); }
    bool isSelected() const override { return mObject.isSelected(); }
    bool isLitUp() const override { return mObject.isLitUp(); }
    bool isVertexLitUp(S32 index) const override { return mObject.isVertexLitUp(index); }

  private:
    const VtObject &mObject;
};

} // namespace Vyn
