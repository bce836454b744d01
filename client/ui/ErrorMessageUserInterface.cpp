/*
 * Text set on the box is parsed into symbol strings at once and kept, so drawing hands stored
 * lines to the message-box renderer. Set the message after clearMessage, since clearing blanks the
 * body and drops the key callbacks. Keys pass through the base class, then Esc, then the callback
 * map. The error screen adds its choice of display mode, taken from the screen beneath.
 */
#include "client/ui/ErrorMessageUserInterface.h"

#include "client/ui/SymbolParse.h"
#include "client/ui/UIManager.h"
#include "config/GameSettings.h"
#include "core/Colors.h"
#include "media/RenderUtils.h"
#include "media/TextLayout.h"

#include <vector>

namespace Vyn
{

namespace
{
constexpr S32 BlankLineSize = -1;
} // namespace

// ---- AbstractMessageUserInterface ----

AbstractMessageUserInterface::AbstractMessageUserInterface(UIClientGame *game) : UserInterface(game)
{
    // Fills mBody, so that no line pointer is null before the first setMessage.
    AbstractMessageUserInterface::clearMessage();
}

AbstractMessageUserInterface::~AbstractMessageUserInterface() = default;

void AbstractMessageUserInterface::clearMessage()
{
    for (UI::SymbolStringPtr &line : mBody)
        line = std::make_shared<UI::SymbolString>(UI::getSymbolBlank(BlankLineSize, BlankLineSize));
    mLineCount = MessageBoxBodyLines;
    mKeyCallbacks.clear();
    mRenderUnderlyingScreen = true;
}

UI::SymbolStringPtr AbstractMessageUserInterface::parseLine(const std::string &text, S32 fontSize) const
{
    GameSettings *settings = getSettings();
    UI::SymbolList symbols;
    // Without settings the parser gets a null key manager.
    UI::symbolParse(settings ? &settings->getInputCodeManager() : nullptr, text, symbols, MessageBoxContext,
                    fontSize, nullptr);
    return std::make_shared<UI::SymbolString>(symbols, UI::AlignmentNone);
}

void AbstractMessageUserInterface::setTitle(const std::string &text)
{
    mTitle = parseLine(text, MessageBoxTitleSize);
}

void AbstractMessageUserInterface::setInstr(const std::string &text)
{
    mInstructions = parseLine(text, MessageBoxInstructionsSize);
}

void AbstractMessageUserInterface::setMessage(const std::string &text)
{
    std::vector<std::string> lines;
    wrapString(MessageBoxContext, text, MessageBoxWrapWidth, MessageBoxBodySize, lines);
    // Twelve wrapped lines give 9, three give 3; body entries past the count keep their old text
    // but are not drawn.
    mLineCount = std::min(S32(lines.size()), MessageBoxBodyLines);
    for (S32 i = 0; i < mLineCount; i++)
        mBody[size_t(i)] = parseLine(lines[size_t(i)], MessageBoxBodySize);
}

void AbstractMessageUserInterface::addKeyCallback(InputCode code, MessageBoxKeyCallback callback)
{
    mKeyCallbacks[code] = std::move(callback);
}

void AbstractMessageUserInterface::quit()
{
    getUIManager()->returnToPreviousScreen();
}

void AbstractMessageUserInterface::render()
{
    UIManager *manager = getUIManager();
    // A box that is its own previous screen skips this step and so does not ask for itself to be
    // drawn again.
    if (mRenderUnderlyingScreen && manager->getPrevScreen() != this) manager->renderPrevScreen(this);
    glColor(Colors::white);
    renderMessageBox(mTitle.get(), mInstructions.get(), mBody.data(), mLineCount, 0, MessageBoxStyleError);
}

void AbstractMessageUserInterface::onActivate() {}

bool AbstractMessageUserInterface::onKeyDown(InputCode code)
{
    if (UserInterface::onKeyDown(code)) return true;
    // Tested before the map, so a callback added for Esc is not reached.
    if (code == KEY_ESCAPE)
    {
        quit();
        return true;
    }
    const auto found = mKeyCallbacks.find(code);
    if (found == mKeyCallbacks.end()) return false;
    // A copy: the callback may clear or replace the map.
    MessageBoxKeyCallback callback = found->second;
    // An empty function still uses up the key; calling it would throw.
    if (callback) callback(getGame());
    return true;
}

// ---- ErrorMessageUserInterface ----

ErrorMessageUserInterface::ErrorMessageUserInterface(UIClientGame *game) : AbstractMessageUserInterface(game) {}

bool ErrorMessageUserInterface::usesEditorScreenMode() const
{
    const UIManager *manager = getUIManager();
    if (!manager) return false;
    const UserInterface *beneath =
        manager->getCurrentScreen() == this ? manager->getPrevScreen() : manager->getCurrentScreen();
    // Asking itself again would recurse without end; with no other screen beneath, the answer is
    // false.
    return beneath && beneath != this && beneath->usesEditorScreenMode();
}

} // namespace Vyn
