// The one exception of script handling: every failure inside the binding
// layer and the script runners is thrown as a LuaException and caught either
// by the runner that started the call (which logs it and stops the script) or
// by the entry point Lua called, which turns it into a Lua error.
#pragma once

#include <stdexcept>

namespace Vyn
{

class LuaException : public std::runtime_error
{
  public:
    using std::runtime_error::runtime_error;
};

} // namespace Vyn
