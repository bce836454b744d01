// Carries the reason a level line could not be read out of the line's reader;
// the level reader logs it and goes on with the next line.
#pragma once

#include <stdexcept>

namespace Vyn
{

class LevelLoadException : public std::runtime_error
{
  public:
    using std::runtime_error::runtime_error;
};

} // namespace Vyn
