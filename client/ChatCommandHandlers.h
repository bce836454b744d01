// The handlers of the chat command table, one per command. Each takes the
// client game, the parsed words and the line as typed; see ChatCommands.h.
#pragma once

#include "client/ChatCommands.h"

namespace Vyn::ChatHandlers
{

// Entry points for typed chat commands. They share one signature because each is stored in a row
// of the command table, and dispatchChatCommand calls the one whose row name equals the lowercased
// first word. That word stays at words[0], so a command's own arguments start at words[1]. The
// dispatcher does not compare the number of words with the row's argument count, so a handler can
// be entered with arguments missing. With a void return, the dispatcher learns nothing about
// failure. A new command needs a declaration here, a definition and a table row.
void dlmapHandler(ClientGame &game, const Words &words, const std::string &line);
void rateHandler(ClientGame &game, const Words &words, const std::string &line);
void passwordHandler(ClientGame &game, const Words &words, const std::string &line);
void servvolHandler(ClientGame &game, const Words &words, const std::string &line);
void getmapHandler(ClientGame &game, const Words &words, const std::string &line);
void idleHandler(ClientGame &game, const Words &words, const std::string &line);
// The row declares a player name and then text, so completion offers player names for the first
// argument and nothing for the second.
void pmHandler(ClientGame &game, const Words &words, const std::string &line);
void muteHandler(ClientGame &game, const Words &words, const std::string &line);
void vmuteHandler(ClientGame &game, const Words &words, const std::string &line);
// The sound commands touch client settings by their help text, yet they too run only while
// connected, because dispatch tests the connection before it searches the table.
void mvolHandler(ClientGame &game, const Words &words, const std::string &line);
void svolHandler(ClientGame &game, const Words &words, const std::string &line);
void vvolHandler(ClientGame &game, const Words &words, const std::string &line);
void mnextHandler(ClientGame &game, const Words &words, const std::string &line);
void mprevHandler(ClientGame &game, const Words &words, const std::string &line);
void addHandler(ClientGame &game, const Words &words, const std::string &line);
void nextHandler(ClientGame &game, const Words &words, const std::string &line);
void prevHandler(ClientGame &game, const Words &words, const std::string &line);
void restartHandler(ClientGame &game, const Words &words, const std::string &line);
void randomHandler(ClientGame &game, const Words &words, const std::string &line);
void shownextlevelHandler(ClientGame &game, const Words &words, const std::string &line);
void settimeHandler(ClientGame &game, const Words &words, const std::string &line);
void setscoreHandler(ClientGame &game, const Words &words, const std::string &line);
void resetscoreHandler(ClientGame &game, const Words &words, const std::string &line);
// The row orders its arguments as file, team, args, which puts team name completion on the second
// argument.
void addbotHandler(ClientGame &game, const Words &words, const std::string &line);
// A leading count shifts everything one place to the right compared with addbot, so team names
// complete on the third argument.
void addbotsHandler(ClientGame &game, const Words &words, const std::string &line);
void kickbotHandler(ClientGame &game, const Words &words, const std::string &line);
void kickbotsHandler(ClientGame &game, const Words &words, const std::string &line);
void announceHandler(ClientGame &game, const Words &words, const std::string &line);
void kickHandler(ClientGame &game, const Words &words, const std::string &line);
// Dispatch fills in no defaults: if the duration is left out, words holds just the command and the
// name, and the 60 minutes promised by the help text must come from elsewhere.
void banHandler(ClientGame &game, const Words &words, const std::string &line);
void banipHandler(ClientGame &game, const Words &words, const std::string &line);
void setlevpassHandler(ClientGame &game, const Words &words, const std::string &line);
void setserverpassHandler(ClientGame &game, const Words &words, const std::string &line);
void leveldirHandler(ClientGame &game, const Words &words, const std::string &line);
void setservernameHandler(ClientGame &game, const Words &words, const std::string &line);
void setserverdescrHandler(ClientGame &game, const Words &words, const std::string &line);
void deletecurrentlevelHandler(ClientGame &game, const Words &words, const std::string &line);
void undeletelevelHandler(ClientGame &game, const Words &words, const std::string &line);
void gmuteHandler(ClientGame &game, const Words &words, const std::string &line);
void renameHandler(ClientGame &game, const Words &words, const std::string &line);
void maxbotsHandler(ClientGame &game, const Words &words, const std::string &line);
void shuffleHandler(ClientGame &game, const Words &words, const std::string &line);
void setownerpassHandler(ClientGame &game, const Words &words, const std::string &line);
void setadminpassHandler(ClientGame &game, const Words &words, const std::string &line);
void shutdownHandler(ClientGame &game, const Words &words, const std::string &line);
void showcoordsHandler(ClientGame &game, const Words &words, const std::string &line);
void showzonesHandler(ClientGame &game, const Words &words, const std::string &line);
void showidsHandler(ClientGame &game, const Words &words, const std::string &line);
void showpathsHandler(ClientGame &game, const Words &words, const std::string &line);
void showbotsHandler(ClientGame &game, const Words &words, const std::string &line);
void pausebotsHandler(ClientGame &game, const Words &words, const std::string &line);
void stepbotsHandler(ClientGame &game, const Words &words, const std::string &line);
void linewidthHandler(ClientGame &game, const Words &words, const std::string &line);
void maxfpsHandler(ClientGame &game, const Words &words, const std::string &line);
// The row declares four integers, so completion has no candidates for any of them.
void lagHandler(ClientGame &game, const Words &words, const std::string &line);
void clearcacheHandler(ClientGame &game, const Words &words, const std::string &line);

} // namespace Vyn::ChatHandlers
