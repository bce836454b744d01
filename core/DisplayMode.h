// How the client window shows the game canvas. Shared by the screen geometry
// and the settings that store it.
#pragma once

#include "tnl/tnlTypes.h"

namespace Vyn
{

enum DisplayMode : TNL::U32
{
    DISPLAY_MODE_WINDOWED = 0,
    DISPLAY_MODE_FULL_SCREEN_STRETCHED = 1,
    DISPLAY_MODE_FULL_SCREEN_UNSTRETCHED = 2, // the only mode with bars around the canvas
    DISPLAY_MODE_UNKNOWN = 3,                 // no mode given; never stored in a setting
};

} // namespace Vyn
