/*
 * Runs the one-line chat entry from the first key to the sent line. Typed characters and editing
 * keys reach mLineEditor, while Enter hands its text to dispatchChatCommand or to the game's
 * sendChat, depending on isCmdChat. Tab splits the line into words and asks completionCandidates
 * for names that fit the word at the end. Drawing masks the line first and then measures prompt,
 * text, hint and cursor from that masked text. activate marks the player busy and exitHelper
 * undoes it, so the two must stay paired.
 */
#include "client/ChatHelper.h"
#include "client/InstructionsUserInterface.h"

#include "client/ChatCommands.h"
#include "client/ClientGame.h"
#include "client/MenuSupport.h"
#include "config/GameSettings.h"
#include "core/ScreenInfo.h"
#include "media/FontManager.h"
#include "media/RenderUtils.h"
#include "media/ScissorsManager.h"
#include "media/TextLayout.h"
#include "media/VideoSystem.h"
#include "scripting/Console.h"

#include <GL/gl.h>

#include <algorithm>
#include <array>

namespace Vyn
{


namespace
{
const Color GlobalChatColor(0.9f, 0.9f, 0.9f);
const Color TeamChatColor(0, 1, 0);
const Color CommandChatColor(1, 0, 0);
constexpr F32 BoxFillAlpha = 0.25f;
constexpr F32 BoxOutlineAlpha = 0.4f;
constexpr F32 HintBrightness = 0.5f;

// The commands whose argument is a password, never shown as typed.
constexpr std::array<const char *, 5> PasswordCommands = {"password", "setlevpass", "setserverpass", "setownerpass",
                                                          "setadminpass"};

// The word is lower-cased to match the lower-case list, so "/PASSWORD" is masked as well.
bool isPasswordCommand(const std::string &word)
{
    const std::string name = lcase(word);
    return std::find(PasswordCommands.begin(), PasswordCommands.end(), name) != PasswordCommands.end();
}
} // namespace

// Needs a blank after the command word before it hides anything. The result has the same length as
// the line, so the editor's display start and cursor positions also fit the masked text. For
// "/password abc" the word runs from 1 to 9, the first 10 characters stay, and 13 - 9 - 1 = 3
// asterisks follow.
std::string maskPasswordWords(const std::string &line, bool commandMode)
{
    const size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos) return line;
    const bool slash = line[start] == '/';
    // Without a slash the line is a command only in command mode; as chat, "password abc" stays
    // readable.
    if (!slash && !commandMode) return line;
    const size_t wordStart = start + (slash ? 1 : 0);
    const size_t wordEnd = line.find_first_of(" \t", wordStart);
    if (wordEnd == std::string::npos || !isPasswordCommand(line.substr(wordStart, wordEnd - wordStart)))
        return line;
    // The blank after the command word stays; everything after it is hidden.
    return line.substr(0, wordEnd + 1) + std::string(line.size() - wordEnd - 1, SecretCharacter);
}

ChatHelper::ChatHelper() : mLineEditor(ChatLineMaxLength, "", ChatLineDisplayWidth)
{
    // Fills the name list here, on its first call, instead of at the first Tab.
    sortedCommandNames();
    setAnimationTime(ChatSlideMs);
}

ChatHelper::~ChatHelper() = default;

void ChatHelper::activate(S32 mode)
{
    mMode = mode;
    if (ClientGame *game = getClientGame()) game->setBusy(true);
}

// A slash counts only as the very first character, and then in any mode; deleting it turns the
// line back into chat.
bool ChatHelper::isCmdChat() const
{
    return mLineEditor.at(0) == '/' || mMode == CommandChatMode;
}

void ChatHelper::issueChat()
{
    // Takes a copy of the text, because exitHelper empties the editor. An empty line is not sent
    // but still closes the entry.
    const std::string line = mLineEditor.getString();
    ClientGame *game = getClientGame();
    if (!line.empty() && game)
    {
        if (isCmdChat())
            dispatchChatCommand(*game, line);
        else
            game->sendChat(mMode == GlobalChatMode, line);
    }
    exitHelper();
}

void ChatHelper::exitHelper()
{
    HelperMenu::exitHelper();
    // The text is dropped on each way out, cancelled or sent, so the next activation starts with
    // an empty line.
    mLineEditor.clear();
    if (ClientGame *game = getClientGame()) game->setBusy(false);
}

// The base menu sees each key first, and what it handles never reaches the editor. Tab is consumed
// in chat modes too, where it completes nothing.
bool ChatHelper::processInputCode(InputCode code)
{
    if (HelperMenu::processInputCode(code)) return true;
    if (code == KEY_ENTER || code == KEY_KEYPAD_ENTER)
    {
        issueChat();
        return true;
    }
    if (code != KEY_TAB) return mLineEditor.handleKey(code);
    if (isCmdChat()) completeLine();
    return true;
}

void ChatHelper::onTextInput(char ch)
{
    ClientGame *game = getClientGame();
    // The console is asked first, so it is offered each character whatever the mode or connection;
    // one it accepts is not added to the line.
    if (gConsole.onChar(ch) || mMode == NoChatModeYet || ch == 0 || !game || !game->hasConnectionToServer()) return;
    mLineEditor.addChar(ch);
}

void ChatHelper::activateHelp(UIManager *uiManager)
{
    // The commands' page comes with the instructions screen.
    activateInstructionsPage(uiManager, InstructionsCommandsPage);
}

// Works out which word is being completed, what is typed of it, and where in the line the
// replacement starts. The slash is stripped because the table's names have none.
void ChatHelper::completeLine()
{
    ClientGame *game = getClientGame();
    if (!game) return;
    const std::string line = mLineEditor.getString();
    Words words = parseString(line);
    bool slashSeen = false;
    if (!words.empty() && !words[0].empty() && words[0][0] == '/')
    {
        slashSeen = true;
        if (line == "/")
            words.erase(words.begin());
        else
            words[0].erase(0, 1);
    }

    // A trailing blank means a new word is starting. "/cmd Bo" gives two words and a partial "Bo",
    // so argIndex is 2 - 1 = 1; "/cmd " gives one word and no partial, so argIndex is again 1.
    const bool partialTyped = !words.empty() && !line.empty() && line.back() != ' ';
    const std::string partial = partialTyped ? words.back() : "";
    const S32 argIndex = S32(words.size()) - (partialTyped ? 1 : 0);
    const std::string command = words.empty() ? "" : words[0];

    const std::vector<std::string> *candidates = completionCandidates(*game, command, argIndex);
    if (!candidates) return;

    const size_t quote = line.find('"');
    // The search stops at the first quote, so blanks inside a quoted name don't count as its
    // start. In /cmd "Big B the quote is at 5 and the blank found is at 4, not the one at 9.
    const size_t space = line.rfind(' ', quote == std::string::npos ? std::string::npos : quote);
    // No blank means the command word itself is completed from position 0, and the slash stripped
    // above is handed back as the prefix if it was typed.
    if (space == std::string::npos)
        mLineEditor.completePartial(*candidates, partial, 0, words.size() <= 1 && slashSeen ? "/" : "");
    else
        mLineEditor.completePartial(*candidates, partial, S32(space), " ");
}

// ---- drawing ----

std::string ChatHelper::getPrompt() const
{
    if (isCmdChat()) return mLineEditor.at(0) == '/' ? "(Command): " : "(Command): /";
    return mMode == TeamChatMode ? "(Team): " : "(Global): ";
}

std::string ChatHelper::getShownText() const
{
    // Masks the whole line before cutting the visible window; cut first, a long line could lose
    // its command word and show the password.
    const std::string masked = maskPasswordWords(mLineEditor.getString(), mMode == CommandChatMode);
    return masked.substr(std::min(size_t(mLineEditor.getDisplayStart()), masked.size()), ChatLineDisplayWidth);
}

// Shows help only between words, after a blank outside open quotes. The word count includes the
// command, so "/cmd " has one word and picks argHelp[0]; once the count exceeds argCount all
// arguments are typed and nothing is shown.
std::string ChatHelper::getArgumentHint() const
{
    const std::string line = mLineEditor.getString();
    if (!isCmdChat() || line.empty() || line.back() != ' ' || countCharInString(line, '"') % 2 != 0) return "";
    const Words words = parseCommandWords(line);
    const ChatCommandInfo *row = words.empty() ? nullptr : findChatCommand(words[0]);
    if (!row || S32(words.size()) > row->argCount) return "";
    return row->argHelp[words.size() - 1];
}

void ChatHelper::render()
{
    ClientGame *game = getClientGame();
    if (!game || !game->hasConnectionToServer()) return;
    FontManager::pushFontContext(InputContext);

    const Color &color = isCmdChat() ? CommandChatColor : mMode == TeamChatMode ? TeamChatColor : GlobalChatColor;
    const std::string prompt = getPrompt();
    const std::string name = std::string(game->getLocalClientInfo()->getName().getString()) + ": ";
    const S32 promptWidth = getStringWidth(ChatEntryTextSize, prompt.c_str());
    const S32 nameWidth = getStringWidth(ChatEntryTextSize, name.c_str());
    const S32 canvasWidth = VideoSystem::getScreenInfo().getGameCanvasWidth();
    // A name wider than the prompt narrows the box by the difference. With a canvas of 800, a
    // prompt of 60 and a name of 100 it is 800 + 60 - 100 - 260 = 500 wide.
    const S32 boxWidth = canvasWidth + promptWidth - std::max(promptWidth, nameWidth) - ChatEntryRightMargin;

    S32 y = ChatEntryY;
    ScissorsManager scissors;
    const bool sliding = isAnimating();
    // A fraction of 1 puts the text at 523 + 22 = 545 and 0 at its resting 523. The clip band, 520
    // to 542, is exactly the box at rest, so the part still below it stays hidden.
    if (sliding) y = ChatEntryY + S32(F32(ChatEntryHeight) * getFraction());
    scissors.enable(sliding, game->getSettings()->getIniSettings().displayMode, 0, F32(ChatEntryBandY),
                    F32(canvasWidth), F32(ChatEntryHeight));

    glColor(color, BoxFillAlpha);
    drawFilledRect(ChatEntryBoxX, y - 3, ChatEntryBoxX + boxWidth, y + ChatEntryHeight - 3);
    glColor(color, BoxOutlineAlpha);
    drawRect(ChatEntryBoxX, y - 3, ChatEntryBoxX + boxWidth, y + ChatEntryHeight - 3, GL_LINE_LOOP);

    glColor(color);
    drawString(ChatEntryTextX, y, ChatEntryTextSize, prompt.c_str());
    const std::string shown = getShownText();
    const S32 textWidth = drawStringAndGetWidth(ChatEntryTextX + promptWidth, y, ChatEntryTextSize, shown.c_str());

    const std::string hint = getArgumentHint();
    if (!hint.empty())
    {
        glColor(Color(color.r * HintBrightness, color.g * HintBrightness, color.b * HintBrightness));
        drawString(ChatEntryTextX + promptWidth + textWidth, y, ChatEntryTextSize, hint.c_str());
    }

    const S32 start = mLineEditor.getDisplayStart();
    // Measures the masked text, since asterisks and the real letters differ in width. The lower
    // bound of 0 matters because a negative count would become a huge size_t and select the whole
    // string.
    const std::string beforeCursor = shown.substr(0, size_t(std::max(mLineEditor.getCursor() - start, 0)));
    mLineEditor.drawCursorAt(ChatEntryTextX + promptWidth, y, ChatEntryTextSize,
                             getStringWidth(ChatEntryTextSize, beforeCursor.c_str()));

    scissors.disable();
    FontManager::popFontContext();
}

} // namespace Vyn
