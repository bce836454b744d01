/*
 * Downcasts a screen's game without a run-time check and finds the shortcut key for a text's first
 * character.
 */
#include "client/MenuSupport.h"

#include "client/ClientGame.h"
#include "config/InputCodeManager.h"

namespace Vyn
{

ClientGame *toClientGame(UIClientGame *game)
{
    return static_cast<ClientGame *>(game);
}

InputCode firstKeyOf(const std::string &text)
{
    return text.empty() ? KEY_UNMATCHED : InputCodeManager::stringToInputCode(text.substr(0, 1));
}

} // namespace Vyn
