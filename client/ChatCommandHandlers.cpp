/*
 * Carries out the chat commands the local player types. Each handler gets the game, the command
 * split into words, with the arguments from words[1] on, and the line as typed. A typical handler
 * checks permission, then the number and range of its arguments, shows an error line and stops if
 * one fails, and otherwise changes local settings or sends a request through the server connection
 * or the current GameType. Requests that need a GameType are silently dropped when there is none.
 * The helpers at the top hold the checks that several commands share.
 */
#include "client/ChatCommandHandlers.h"

#include "client/ClientGame.h"
#include "client/GameUserInterface.h"
#include "client/HelpItemManager.h"
#include "client/HelperManager.h"
#include "client/LevelDatabaseJobs.h"
#include "config/GameSettings.h"
#include "config/IniSettings.h"
#include "core/FileUtils.h"
#include "game/GameConnection.h"
#include "game/MainLoop.h"
#include "game/gametypes/GameType.h"
#include "game/items/CoreGameType.h"
#include "media/sound/SFXProfile.h"
#include "media/sound/SoundSystem.h"
#include "scripting/EventManager.h"
#include "tnl/tnlAddress.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace Vyn::ChatHandlers
{

namespace
{
// Players give volumes as whole steps from 0 to 10; the settings store them as a fraction, so step
// 7 becomes 0.7.
constexpr S32 MaxVolume = 10;
constexpr U32 MsPerMinute = 60000;
constexpr S32 MaxBotsPerRequest = 1000;
constexpr TNL::U16 DefaultShutdownSeconds = 10;
constexpr U32 MaxSimulatedLagMs = 5000;
constexpr F32 MinLineWidth = 0.125f;
// These go unchanged into c2sRequestLevelChange, so client and server must agree on the values.
constexpr S32 NextLevelCode = -1, RestartLevelCode = -2, PreviousLevelCode = -3, RandomLevelCode = -4;

// May give null, so callers test the result before they use it.
GameType *gameTypeOf(ClientGame &game)
{
    return game.getGameType<GameType>();
}

GameConnection &connectionOf(ClientGame &game)
{
    // dispatchChatCommand runs no handler without a connection.
    return *game.getConnectionToServerGame();
}

// Copies the words from index first to the end; a first past the end gives an empty list.
TNL::Vector<StringTableEntry> entriesFrom(const Words &words, size_t first)
{
    TNL::Vector<StringTableEntry> entries;
    for (size_t i = first; i < words.size(); i++)
        entries.push_back(StringTableEntry(words[i].c_str()));
    return entries;
}

bool requireTestServer(const char *message, ClientGame &game)
{
    // gServerGame is this process's own server, so the check passes only for a player hosting a
    // test server here. The null test must come first, as a client joined to a remote server may
    // have none.
    if (gServerGame && gServerGame->getGame().isTestServer()) return true;
    game.showErrorLine(message);
    return false;
}

bool isCoreGame(ClientGame &game)
{
    GameType *gameType = gameTypeOf(game);
    // With no game type the answer is false and nothing is shown; the callers' own null test then
    // drops the request. On a Core game the refusal is shown here, so callers just return.
    if (!gameType || gameType->getGameTypeId() != CoreGameType::GameTypeId) return false;
    game.showErrorLine("!!! Cannot change score in Core game type");
    return true;
}

enum VolumeKind
{
    SfxVolume,
    MusicVolume,
    VoiceVolume,
    ServerAlertVolume,
};

// Shared by the four volume commands. The word is checked and clamped once, then the switch
// decides where the value goes: the local settings, the server, or, for voice, possibly both.
void setVolume(const Words &words, ClientGame &game, VolumeKind which)
{
    if (words.size() < 2) return game.showErrorLine("!!! Need to specify volume");
    // Checked on the text, so that a word like "loud" or "-3" is refused instead of being clamped
    // to a volume and silently muting the sound.
    if (!startsWithDigit(words[1])) return game.showErrorLine("!!! Invalid value... volume not changed");
    // Too large a number is lowered, not refused: 25 becomes 10, and the message reports 10.
    const S32 volume = std::clamp(Vyn::stoi(words[1]), 0, MaxVolume);
    const F32 fraction = F32(volume) / MaxVolume;
    const char *mute = volume == 0 ? "[MUTE]" : "";
    IniSettings &ini = game.getSettings()->getIniSettings();
    switch (which)
    {
    case SfxVolume:
        ini.effectsVolume = fraction;
        return game.displayMessagef("SFX volume changed to %d %s", volume, mute);
    case MusicVolume:
        ini.setMusicVolume(fraction);
        return game.displayMessagef("Music volume changed to %d %s", volume, mute);
    case VoiceVolume:
    {
        // The old state must be read before the setting is overwritten. The server is told only
        // when voice goes from silent to audible or back: 0 to 4 sends an enable, 4 to 7 sends
        // nothing, 7 to 0 sends a disable.
        const bool wasOn = ini.voiceChatVolume != 0;
        ini.voiceChatVolume = fraction;
        if (wasOn != (volume != 0)) connectionOf(game).s2rVoiceChatEnable(volume != 0);
        return game.displayMessagef("Voice chat volume changed to %d %s", volume, mute);
    }
    case ServerAlertVolume:
        // This volume is not kept in the local settings; the server receives the step itself, 0 to
        // 10, which fits the signed byte.
        connectionOf(game).c2sSetServerAlertVolume(TNL::S8(volume));
        return game.displayMessagef("Server alerts chat volume changed to %d %s", volume, mute);
    }
}

void requestLevelChange(ClientGame &game, S32 code)
{
    if (game.hasLevelChange("!!! You don't have permission to change levels"))
        connectionOf(game).c2sRequestLevelChange(code, false);
}

// The duration word of /ban and /banip; a negative one means the default.
U32 banDuration(const Words &words)
{
    // The clamp comes before the unsigned cast, because -5 would otherwise turn into a duration of
    // billions. A missing word and a negative one both give 0.
    return words.size() >= 3 ? U32(std::max(Vyn::stoi(words[2]), 0)) : 0;
}

// Chat and voice mutes are separate states, and the flag selects which one is flipped. Callers
// must have checked that words[1] exists.
void toggleMute(ClientGame &game, const Words &words, bool voice)
{
    const std::string &name = words[1];
    if (!game.checkName(name)) return game.showErrorLinef("!!! Unknown name: %s", name.c_str());
    // Read once before the change, since the message below depends on the state before the toggle:
    // a player who was muted is reported as unmuted.
    const bool muted = voice ? game.isVoiceMuted(name) : game.isChatMuted(name);
    if (muted)
        voice ? game.unmuteVoice(name) : game.unmuteChat(name);
    else
        voice ? game.muteVoice(name) : game.muteChat(name);
    if (voice)
        game.showSuccessLinef(muted ? "Voice for %s has been unmuted" : "Voice for %s has been muted", name.c_str());
    else
        game.showSuccessLinef(muted ? "Player %s has been unmuted" : "Player %s has been muted", name.c_str());
}

// The record that /ban and /gmute act on, after their shared refusals.
ClientInfo *protectedTarget(ClientGame &game, const std::string &name, const char *ownerRefusal,
                            const char *adminRefusal)
{
    // The owner test comes before the admin test, so an owner is refused whoever asks, while an
    // admin can be acted on by an owner only. Each refusal shows its own line and ends in null, so
    // callers return without another message.
    ClientInfo *target = game.findClientInfo(StringTableEntry(name.c_str()));
    if (!target)
        game.showErrorLine("!!! Player name not found");
    else if (target->isOwner())
        game.showErrorLine(ownerRefusal);
    else if (target->isAdmin() && !game.getLocalClientInfo()->isOwner())
        game.showErrorLine(adminRefusal);
    else
        return target;
    return nullptr;
}

} // namespace

// ---- advanced ----

void dlmapHandler(ClientGame &game, const Words &words, const std::string &)
{
    if (words.size() < 2)
        game.showErrorLine("!!! You must specify a level");
    else
        startLevelDownload(game, words[1]);
}

void rateHandler(ClientGame &game, const Words &words, const std::string &)
{
    // Refused before the word is looked at, so a level that cannot be rated does not lead to a
    // complaint about the rating.
    if (!game.canRateLevel()) return;
    if (words.size() < 2 || !startLevelRating(game, words[1]))
        game.showErrorLine("!!! You must specify a rating (\"up\", \"neutral\", or \"down\")");
}

void passwordHandler(ClientGame &game, const Words &words, const std::string &)
{
    // Without a word the command does nothing and shows no usage line.
    if (words.size() >= 2) game.submitPassword(words[1]);
}

void servvolHandler(ClientGame &game, const Words &words, const std::string &)
{
    setVolume(words, game, ServerAlertVolume);
}

void getmapHandler(ClientGame &game, const Words &words, const std::string &)
{
    GameConnection &connection = connectionOf(game);
    // Checked before any name is worked out, since a local server's levels are not downloaded at
    // all.
    if (connection.isLocalConnection()) return game.showErrorLine("!!! Can't download levels from a local server");

    std::string name;
    if (words.size() >= 2 && !words[1].empty())
    {
        // The file lands in the level folder: never anywhere else.
        if (!isBareFileName(words[1])) return game.showErrorLine("!!! Invalid file name");
        name = words[1];
    }
    else
    {
        GameType *gameType = gameTypeOf(game);
        // Without a name argument the file is named after the current level, or after the word
        // "Level" when there is no game type. The prefix marks it as a download.
        name = "downloaded_" + makeFilenameFromString(gameType ? gameType->getLevelName().getString() : "Level");
    }
    // The extension is added only when the name has no dot at all: "arena" becomes "arena.level",
    // but "arena.txt" stays as typed.
    if (name.find('.') == std::string::npos) name += ".level";
    // The name must be stored before the request goes out, so that it is in place when the level
    // arrives.
    game.setRemoteLevelDownloadFilename(name);
    connection.c2sRequestCurrentLevel();
}

void idleHandler(ClientGame &game, const Words &, const std::string &)
{
    // Nothing is sent when the local player's spawn is already delayed, so repeating the command
    // makes no extra requests.
    if (!game.getLocalClientInfo()->isSpawnDelayed()) connectionOf(game).c2sPlayerRequestSpawnDelayed(true);
}

void pmHandler(ClientGame &game, const Words &words, const std::string &line)
{
    static const char *const Usage = "!!! Usage: /pm <player name> <message>";
    // Three words are the least that can hold the command, a name and some text.
    if (words.size() <= 2) return game.showErrorLine(Usage);
    if (!game.checkName(words[1])) return game.showErrorLinef("!!! Unknown name: %s", words[1].c_str());

    // The message is the rest of the line as typed: past the command word
    // and the name (its own spaces count as runs too). Leading blanks would
    // count as a run of their own, so they go first.
    const size_t start = std::min(line.find_first_not_of(" \t"), line.size());
    // On an all-blank line the search gives npos, which substr would answer with an exception; the
    // min above turns it into the line's length and so into an empty string.
    const std::string typed = line.substr(start);
    // Two runs cover the command and a name without spaces. "Big Bob" has one space, so three runs
    // are skipped.
    const TNL::U32 runs = TNL::U32(std::count(words[1].begin(), words[1].end(), ' ') + 2);
    // Taken from the typed line rather than joined from words, so the spacing inside the message
    // is kept.
    const std::string message = skipWords(typed.c_str(), runs);
    if (message.empty()) return game.showErrorLine(Usage);
    if (GameType *gameType = gameTypeOf(game))
        gameType->c2sSendChatPM(StringTableEntry(words[1].c_str()), TNL::StringPtr(message.c_str()));
}

void muteHandler(ClientGame &game, const Words &words, const std::string &)
{
    // toggleMute reads words[1] without a check of its own, so the count is tested here.
    if (words.size() < 2) return game.showErrorLine("!!! Usage: /mute <player name>");
    toggleMute(game, words, false);
}

void vmuteHandler(ClientGame &game, const Words &words, const std::string &)
{
    if (words.size() < 2) return game.showErrorLine("!!! Usage: /vmute <player name>");
    toggleMute(game, words, true);
}

// ---- sound ----

void mvolHandler(ClientGame &game, const Words &words, const std::string &)
{
    setVolume(words, game, MusicVolume);
}

void svolHandler(ClientGame &game, const Words &words, const std::string &)
{
    setVolume(words, game, SfxVolume);
}

void vvolHandler(ClientGame &game, const Words &words, const std::string &)
{
    setVolume(words, game, VoiceVolume);
}

void mnextHandler(ClientGame &, const Words &, const std::string &)
{
    SoundSystem::playNextTrack();
}

void mprevHandler(ClientGame &, const Words &, const std::string &)
{
    SoundSystem::playPrevTrack();
}

// ---- level changers ----

void addHandler(ClientGame &game, const Words &words, const std::string &)
{
    if (words.size() < 2 || words[1].empty()) return game.showErrorLine("!!! Need to supply a time (in minutes)");
    // Only the low byte counts, so 256 becomes 0 and is refused below.
    const U32 minutes = U32(Vyn::stoi(words[1])) & 0xFF;
    // The digit test also stops negative numbers, which the mask would turn into a positive count
    // of minutes.
    if (!startsWithDigit(words[1]) || minutes == 0) return game.showErrorLine(InvalidGameTimeMessage);
    GameType *gameType = gameTypeOf(game);
    // Tested before the message, so that an extension is not announced when there is nothing to
    // send it to.
    if (!gameType) return;
    game.displayMessagef("Extended game by %u minute%s", minutes, minutes == 1 ? "" : "s");
    gameType->c2sAddTime(minutes * MsPerMinute);
}

void nextHandler(ClientGame &game, const Words &, const std::string &)
{
    requestLevelChange(game, NextLevelCode);
}

void prevHandler(ClientGame &game, const Words &, const std::string &)
{
    requestLevelChange(game, PreviousLevelCode);
}

void restartHandler(ClientGame &game, const Words &, const std::string &)
{
    requestLevelChange(game, RestartLevelCode);
}

void randomHandler(ClientGame &game, const Words &, const std::string &)
{
    requestLevelChange(game, RandomLevelCode);
}

void shownextlevelHandler(ClientGame &game, const Words &, const std::string &)
{
    connectionOf(game).c2sShowNextLevel();
}

void settimeHandler(ClientGame &game, const Words &words, const std::string &)
{
    // Permission is tested first, so a player without it is not led through the argument errors.
    if (!game.hasLevelChange("!!! Need level change permission")) return;
    if (words.size() < 2) return game.showErrorLine("!!! Enter time in minutes");
    // In double, clamped: a huge number of minutes must not wrap round.
    const double ms = std::floor(double(Vyn::stof(words[1])) * MsPerMinute);
    // Zero stands for no time limit, but only when asked for plainly. "0" and "unlim" pass; "0.0",
    // or a time too short to make one millisecond, is refused as invalid.
    const bool unlimitedWord = words[1] == "0" || lcase(words[1]) == "unlim";
    if (std::isnan(ms) || ms < 0 || (ms == 0 && !unlimitedWord))
        return game.showErrorLine(InvalidGameTimeMessage);
    // A double beyond the range of U32 must not be cast, as the result is undefined; the largest
    // U32 is sent instead.
    const U32 time = ms >= double(std::numeric_limits<U32>::max()) ? std::numeric_limits<U32>::max() : U32(ms);
    if (GameType *gameType = gameTypeOf(game)) gameType->c2sSetTime(time);
}

void setscoreHandler(ClientGame &game, const Words &words, const std::string &)
{
    if (!game.hasLevelChange("!!! Need level change permission")) return;
    if (words.size() < 2) return game.showErrorLine("!!! Enter winning score limit");
    const S32 score = Vyn::stoi(words[1]);
    // Makes sure the score is positive before it is cast to unsigned for the request.
    if (score <= 0) return game.showErrorLine("!!! Invalid score... winning score not changed");
    if (isCoreGame(game)) return;
    if (GameType *gameType = gameTypeOf(game)) gameType->c2sSetWinningScore(U32(score));
}

void resetscoreHandler(ClientGame &game, const Words &, const std::string &)
{
    // The order matters: without permission the second test is skipped, so the player sees one
    // refusal and not two.
    if (!game.hasLevelChange("!!! Need level change permission") || isCoreGame(game)) return;
    if (GameType *gameType = gameTypeOf(game)) gameType->c2sResetScore();
}

void addbotHandler(ClientGame &game, const Words &words, const std::string &)
{
    if (!game.hasLevelChange("!!! Need level change permissions to add a bot")) return;
    // Everything after the command word describes the bot. fixupBotArgs may stop the command, in
    // which case nothing is sent.
    TNL::Vector<StringTableEntry> args = entriesFrom(words, 1);
    if (!fixupBotArgs(args, game)) return;
    if (GameType *gameType = gameTypeOf(game)) gameType->c2sAddBot(args);
}

void addbotsHandler(ClientGame &game, const Words &words, const std::string &)
{
    if (!game.hasLevelChange("!!! Need level change permissions to add a bots")) return;
    if (words.size() < 2) return game.showErrorLine("!!! Specify number of bots to add");
    const S32 count = Vyn::stoi(words[1]);
    // The bounds also make the later cast to unsigned valid: at least 1 and at most 1000 bots per
    // request.
    if (count < 1 || count > MaxBotsPerRequest) return game.showErrorLine("!!! Invalid number of bots to add");
    // The bot's own arguments start one word later than in /addbot, because words[1] is the count.
    TNL::Vector<StringTableEntry> args = entriesFrom(words, 2);
    if (!fixupBotArgs(args, game)) return;
    if (GameType *gameType = gameTypeOf(game)) gameType->c2sAddBots(U32(count), args);
    game.removeInlineHelpItem(UI::AddBotsHelpItem, true);
}

void kickbotHandler(ClientGame &game, const Words &, const std::string &)
{
    if (!game.hasLevelChange("!!! Need level change permissions to kick a bot")) return;
    if (GameType *gameType = gameTypeOf(game)) gameType->c2sKickBot();
}

void kickbotsHandler(ClientGame &game, const Words &, const std::string &)
{
    if (!game.hasLevelChange("!!! Need level change permissions to kick all bots")) return;
    if (GameType *gameType = gameTypeOf(game)) gameType->c2sKickBots();
}

// ---- admins ----

void announceHandler(ClientGame &game, const Words &words, const std::string &)
{
    if (!game.hasAdmin("!!! You need to be an admin to use /announce")) return;
    if (GameType *gameType = gameTypeOf(game)) gameType->c2sSendAnnouncement(concatenate(words, 1));
}

void kickHandler(ClientGame &game, const Words &words, const std::string &)
{
    if (!game.hasAdmin("!!! You don't have permission to kick players")) return;
    if (words.size() < 2 || words[1].empty()) return game.showErrorLine("!!! Need to specify who to kick");
    // An unknown name is reported here at once, without a trip to the server.
    if (!game.checkName(words[1])) return game.showErrorLinef("!!! Could not find player: %s", words[1].c_str());
    if (GameType *gameType = gameTypeOf(game)) gameType->c2sKickPlayer(StringTableEntry(words[1].c_str()));
}

void banHandler(ClientGame &game, const Words &words, const std::string &)
{
    if (!game.hasAdmin("!!! Need admin permission")) return;
    if (words.size() < 2) return game.showErrorLine("!!! /ban <player name> [duration in minutes]");
    // The lookup may give null; that case is left to protectedTarget, which shows the "not found"
    // line. The robot test comes first so that a bot gets its own refusal.
    ClientInfo *target = game.findClientInfo(StringTableEntry(words[1].c_str()));
    if (target && target->isRobot()) return game.showErrorLine("!!! Cannot ban robots, you silly fool!");
    if (!protectedTarget(game, words[1], "!!! Cannot ban a server owner", "!!! Cannot ban an admin")) return;
    if (GameType *gameType = gameTypeOf(game))
        gameType->c2sBanPlayer(StringTableEntry(words[1].c_str()), banDuration(words));
}

void banipHandler(ClientGame &game, const Words &words, const std::string &)
{
    if (!game.hasAdmin("!!! Need admin permission")) return;
    if (words.size() < 2) return game.showErrorLine("!!! /banip <player name> [duration in minutes]");
    // The temporary address only tests that the text can be parsed and is then thrown away; the
    // request carries the text itself.
    if (!TNL::Address().setWithoutLookup(words[1])) return game.showErrorLine(InvalidBanAddressMessage);
    if (GameType *gameType = gameTypeOf(game))
        gameType->c2sBanIp(StringTableEntry(words[1].c_str()), banDuration(words));
}

void setlevpassHandler(ClientGame &game, const Words &words, const std::string &)
{
    // For the password and parameter commands, permission is the only thing decided here. The
    // enumerator names what to change, and the words are passed on whole, so argument checks
    // belong to the called method.
    if (game.hasAdmin("!!! You don't have permission to set the level change password"))
        game.changeServerPassword(LevelChangePassword, words, false);
}

void setserverpassHandler(ClientGame &game, const Words &words, const std::string &)
{
    if (game.hasAdmin("!!! You don't have permission to set the server password"))
        game.changeServerPassword(ServerPassword, words, false);
}

void leveldirHandler(ClientGame &game, const Words &words, const std::string &)
{
    if (game.hasAdmin("!!! You don't have permission to set the leveldir param"))
        game.changeServerParam(LevelDir, words);
}

void setservernameHandler(ClientGame &game, const Words &words, const std::string &)
{
    if (game.hasAdmin("!!! You don't have permission to set the server name")) game.changeServerParam(ServerName, words);
}

void setserverdescrHandler(ClientGame &game, const Words &words, const std::string &)
{
    if (game.hasAdmin("!!! You don't have permission to set the server description"))
        game.changeServerParam(ServerDescription, words);
}

void deletecurrentlevelHandler(ClientGame &game, const Words &words, const std::string &)
{
    if (game.hasAdmin("!!! You don't have permission to delete the current level"))
        game.changeServerParam(DeleteLevel, words);
}

void undeletelevelHandler(ClientGame &game, const Words &words, const std::string &)
{
    if (game.hasAdmin("!!! You don't have permission to use the undelete command"))
        game.changeServerParam(UndeleteLevel, words);
}

void gmuteHandler(ClientGame &game, const Words &words, const std::string &)
{
    if (!game.hasAdmin("!!! Need admin permission")) return;
    if (words.size() < 2) return game.showErrorLine("!!! Enter player name");
    // Uses the same owner and admin protection as /ban, but without a separate refusal for robots.
    // The returned record is needed only as a yes or no, since the request goes by name.
    if (!protectedTarget(game, words[1], "!!! Cannot mute a server owner", "!!! Cannot mute an admin")) return;
    if (GameType *gameType = gameTypeOf(game)) gameType->c2sGlobalMutePlayer(StringTableEntry(words[1].c_str()));
}

void renameHandler(ClientGame &game, const Words &words, const std::string &)
{
    if (!game.hasAdmin("!!! Need admin permission")) return;
    // Both names are required, and each is a single entry of words.
    if (words.size() <= 2) return game.showErrorLine("!!! /rename <from name> <to name>");
    ClientInfo *target = game.findClientInfo(StringTableEntry(words[1].c_str()));
    if (!target) return game.showErrorLine("!!! Player name not found");
    // Only names of players who are not authenticated may be changed; the new name is not checked
    // on this side.
    if (target->isAuthenticated()) return game.showErrorLine("!!! Cannot rename authenticated players");
    if (GameType *gameType = gameTypeOf(game))
        gameType->c2sRenamePlayer(StringTableEntry(words[1].c_str()), StringTableEntry(words[2].c_str()));
}

void maxbotsHandler(ClientGame &game, const Words &words, const std::string &)
{
    if (!game.hasAdmin("!!! Need admin permission")) return;
    if (words.size() < 2) return game.showErrorLine("!!! Enter maximum number of bots");
    const S32 count = Vyn::stoi(words[1]);
    // There is no upper limit here, unlike the count in /addbots.
    if (count < 1) return game.showErrorLine("!!! Invalid number of bots");
    if (GameType *gameType = gameTypeOf(game)) gameType->c2sSetMaxBots(count);
}

void shuffleHandler(ClientGame &game, const Words &, const std::string &)
{
    if (!game.hasAdmin("!!! You don't have permissions to shuffle the teams")) return;
    // With fewer than two teams there is nowhere to move a player, so the helper is not opened.
    if (game.getTeamCount() < 2) return game.showErrorLine("!!! Two or more teams required to shuffle");
    // Beneath the chat helper, which closes right after this command.
    game.getGameUserInterface()->getHelperManager().activateHelper(TeamShuffleHelperType, true);
    game.playSoundEffect(U32(SFXUIBoop), 1.0f);
}

// ---- owners ----

void setownerpassHandler(ClientGame &game, const Words &words, const std::string &)
{
    if (game.hasOwner("!!! You don't have permission to set the owner password"))
        game.changeServerPassword(OwnerPassword, words, true);
}

void setadminpassHandler(ClientGame &game, const Words &words, const std::string &)
{
    if (game.hasOwner("!!! You don't have permission to set the admin password"))
        game.changeServerPassword(AdminPassword, words, true);
}

void shutdownHandler(ClientGame &game, const Words &words, const std::string &)
{
    if (!game.hasOwner("!!! You don't have permission to shut the server down")) return;
    // The seconds word is optional, and 0 doubles as the sign that none was given. "/shutdown 30
    // Back soon" sends 30 and "Back soon".
    TNL::U16 seconds = words.size() >= 2 ? TNL::U16(Vyn::stoi(words[1])) : 0;
    size_t messageStart = 2;
    if (seconds == 0)
    {
        seconds = DefaultShutdownSeconds;
        // With no usable number, words[1] belongs to the message: "/shutdown Maintenance" sends
        // the default 10 seconds with "Maintenance" as the reason.
        messageStart = 1;
    }
    // The joined string is a temporary that lives until the end of this statement, so the pointer
    // taken from it stays valid during the call.
    connectionOf(game).c2sRequestShutdown(seconds, TNL::StringPtr(concatenate(words, messageStart).c_str()));
}

// ---- debugging ----

void showcoordsHandler(ClientGame &game, const Words &, const std::string &)
{
    // Needs no test server, unlike the zone, id, path and bot commands that follow.
    game.getGameUserInterface()->toggleShowingCoordinates();
}

void showzonesHandler(ClientGame &game, const Words &, const std::string &)
{
    if (requireTestServer("!!! Zones can only be displayed on a test server", game))
        game.getGameUserInterface()->toggleShowingZones();
}

void showidsHandler(ClientGame &game, const Words &, const std::string &)
{
    if (requireTestServer("!!! Ids can only be displayed on a test server", game))
        game.getGameUserInterface()->toggleShowingIds();
}

void showpathsHandler(ClientGame &game, const Words &, const std::string &)
{
    if (requireTestServer("!!! Robots can only be shown on a test server", game))
        game.getGameUserInterface()->toggleShowingPaths();
}

void showbotsHandler(ClientGame &game, const Words &, const std::string &)
{
    if (!requireTestServer("!!! Robots can only be displayed on a test server", game)) return;
    // Unlike the toggles above, this one is a request to the server and so needs a game type.
    if (GameType *gameType = gameTypeOf(game)) gameType->c2sShowBots();
}

void pausebotsHandler(ClientGame &game, const Words &, const std::string &)
{
    // Acts directly on this process's EventManager without a message to the server, which works
    // because the test server runs in the same process.
    if (requireTestServer("!!! Robots can only be frozen on a test server", game)) EventManager::get()->togglePause();
}

void stepbotsHandler(ClientGame &game, const Words &words, const std::string &)
{
    if (!requireTestServer("!!! Robots can only be stepped on a test server", game)) return;
    // Without a count, one step is taken.
    EventManager::get()->setStepCount(words.size() >= 2 ? Vyn::stoi(words[1]) : 1);
}

void linewidthHandler(ClientGame &game, const Words &words, const std::string &)
{
    if (words.size() < 2 || words[1].empty()) return game.showErrorLine("!!! Need to supply line width");
    F32 width = Vyn::stof(words[1]);
    // A NaN would pass the comparison alone, hence the separate isfinite test. glLineWidth accepts
    // only widths above zero, so small, negative and infinite values all become the minimum.
    if (!std::isfinite(width) || width < MinLineWidth) width = MinLineWidth;
    gDefaultLineWidth = width;
    // The other widths keep fixed ratios to the default: a width of 2 gives 1, 3 and 4. All must
    // be set together or the ratios drift apart.
    gLineWidth1 = width / 2;
    gLineWidth3 = width * 1.5f;
    gLineWidth4 = width * 2;
    glLineWidth(width);
}

void maxfpsHandler(ClientGame &game, const Words &words, const std::string &)
{
    // A missing word counts as 0, so it shares the usage line with zero and negative rates.
    const S32 rate = words.size() >= 2 ? Vyn::stoi(words[1]) : 0;
    if (rate <= 0) return game.showErrorLine("!!! Usage: /maxfps <frame rate>, default = 100");
    game.getSettings()->getIniSettings().maxFps = rate;
}

void lagHandler(ClientGame &game, const Words &words, const std::string &)
{
    // Gives an empty string for an absent word, so optional arguments can be read without indexing
    // past the end.
    auto word = [&](size_t i) { return i < words.size() ? words[i] : std::string(); };
    const U32 sendLag = U32(Vyn::stoi(word(1)));
    const F32 sendLoss = Vyn::stof(word(2));
    // A negative lag has become a huge unsigned number by now, so this one comparison refuses it
    // as well.
    if (sendLag > MaxSimulatedLagMs) return game.showErrorLine("!!! Send lag too high or invalid");
    // Written as a negated range so that NaN, for which every comparison is false, is refused too.
    if (!(sendLoss >= 0 && sendLoss <= 100))
        return game.showErrorLine("!!! Send packet loss must be between 0 and 100 percent");

    U32 outLag = sendLag, inLag = 0;
    F32 inLoss = sendLoss;
    if (words.size() < 4)
    {
        // With no receive values the lag is shared between both directions, the odd millisecond
        // going to receive: 101 gives 51 in and 50 out, which still add up to 101. The loss is not
        // divided; it applies in full each way.
        inLag = (sendLag + 1) / 2;
        outLag = sendLag / 2;
    }
    else
    {
        // Once a receive lag is given, the send lag is no longer halved: "/lag 100 5 40" means 100
        // ms out, 40 ms in and 5 percent loss both ways, as the receive loss falls back to the
        // send loss.
        inLag = U32(Vyn::stoi(word(3)));
        inLoss = words.size() >= 5 ? Vyn::stof(word(4)) : sendLoss;
        if (!(inLoss >= 0 && inLoss <= 100))
            return game.showErrorLine("!!! Receive packet loss must be between 0 and 100 percent");
        if (inLag > MaxSimulatedLagMs) return game.showErrorLine("!!! Receive lag too high or invalid");
    }
    // Reached only when every value has passed, so a refused command leaves the earlier conditions
    // in force. Percentages become fractions here: 5 is passed as 0.05.
    connectionOf(game).setSimulatedConditions(sendLoss / 100, outLag, inLoss / 100, inLag);
}

void clearcacheHandler(ClientGame &game, const Words &, const std::string &)
{
    // The cache is cleared by request to the server, so admin permission is tested before anything
    // is sent.
    if (!game.hasAdmin("!!! Need admin permissions")) return;
    if (GameType *gameType = gameTypeOf(game)) gameType->c2sClearScriptCache();
}

} // namespace Vyn::ChatHandlers
