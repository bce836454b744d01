// Carries the reason a level line could not be read out of the line's reader;
// the level reader logs it and goes on with the next line.
#pragma once

#include <exception>
#include <string>
#include <utility>

namespace Vyn
{

class LevelLoadException : public std::exception
{
  public:
    explicit LevelLoadException(std::string message) : mMessage(std::move(message)) {}
    const char *what() const noexcept override { return mMessage.c_str(); }

  private:
    std::string mMessage;
};

} // namespace Vyn
