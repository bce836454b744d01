/*
 * Keeps an object's selection stamp and highlight state in step and picks its instruction line.
 */
#include "game/objects/EditorObject.h"

#include "tnl/tnlPlatform.h"

namespace Vyn
{

std::string EditorObject::getInstructionMsg(S32 attributeCount) const
{
    return attributeCount > 0 ? "[Enter] to edit attributes" : "";
}

void EditorObject::setSelected(bool selected)
{
    mSelected = selected;
    mSelectedTime = TNL::getRealMilliseconds();
}

void EditorObject::setLitUp(bool litUp)
{
    mLitUp = litUp;
    // Lighting the object up leaves the highlighted vertex as it was.
    if (!litUp) mVertexLitUp = NoVertex;
}

} // namespace Vyn
