// The console runner's window: the OpenGL text console. Lines the player
// enters go to the runner's handler; destroying the window quits the
// console. Main thread only.
#pragma once

#include "scripting/ConsoleWindow.h"

#include <memory>

namespace Vyn
{

// Makes the text console from the current viewport; null when it cannot be made.
std::unique_ptr<ConsoleWindow> makeOglConsoleWindow();

} // namespace Vyn
