/*
 * Cuts the master's flat reply lists into groups and draws them two to a row, or draws a waiting
 * view until there are some. Activation lowers the have-scores flag and sends the request; the
 * reply enters through setHighScores, which builds the groups and raises the flag. Each render
 * picks its view from that flag alone, and the waiting view checks the master connection again on
 * every frame. The drawing methods read this state and leave it unchanged.
 */
#include "client/HighScoresUserInterface.h"

#include "client/ClientGame.h"
#include "client/MenuSupport.h"
#include "client/ui/ErrorMessageUserInterface.h"
#include "client/ui/SymbolString.h"
#include "client/ui/UIManager.h"
#include "core/Colors.h"
#include "core/ScreenInfo.h"
#include "game/MasterServerConnection.h"
#include "media/FontManager.h"
#include "media/RenderUtils.h"
#include "media/TextLayout.h"
#include "media/VideoSystem.h"

namespace Vyn
{

namespace
{
constexpr S32 TitleTop = 15;
constexpr S32 TitleSize = 32;
constexpr S32 LeftColumnX = 15;
constexpr S32 FirstRowTop = 95;
constexpr S32 GroupNameSize = 20;
constexpr S32 RuleDrop = 25;
constexpr S32 RuleShortening = 30;
constexpr S32 FirstEntryDrop = 30;
constexpr S32 EntryHeight = 21;
constexpr S32 EntrySize = 16;
constexpr S32 ScoreEndPad = 10;
// Counted from the same point as ScoreEndPad, so the gap between the end of a score and the start
// of its name is 25 - 10 = 15.
constexpr S32 NameStartPad = 25;
constexpr S32 PairGap = 40;
constexpr S32 FooterRise = 35;
constexpr S32 FooterSize = 20;
constexpr S32 WaitingWrapWidth = 500;
constexpr S32 WaitingWrapSize = 18;
constexpr S32 WaitingTextSize = 30;
constexpr S32 WaitingBlankHeight = 10;
constexpr S32 SpinnerSize = 18;
constexpr S32 WaitingLineGap = 10;

inline constexpr const char *HighScoresTitle = "VANTREL HIGH SCORES";
inline constexpr const char *WeekEndText = "The week ends Sunday/Monday at 0:00:00 UTC Time";
inline constexpr const char *RetrievingText = "Retrieving scores from Master Server";
inline constexpr const char *NoMasterText = "High Scores are currently unavailable because there is no connection to "
                                            "the Vantrel Master Server.\n\nFirewall issues?  Do you have the latest "
                                            "version?";

constexpr Color GroupNameColor(1, 0.5f, 1);
constexpr Color RuleColor(0.7f);
constexpr Color FooterColor(0.8f, 0, 0);
} // namespace

// With 2 groups, 7 names and 5 scores, perGroup is 7 / 2 = 3: the groups take names 0-2 and 3-5,
// and name 6 is dropped. The second group gets only scores 3 and 4. With fewer names than groups
// perGroup is 0, and every group keeps its title but has no rows.
std::vector<ScoreGroup> makeScoreGroups(const std::vector<std::string> &groupNames,
                                        const std::vector<std::string> &names, const std::vector<std::string> &scores)
{
    std::vector<ScoreGroup> groups;
    // Also keeps the division below from dividing by zero.
    if (groupNames.empty()) return groups;
    const size_t perGroup = names.size() / groupNames.size();
    for (size_t i = 0; i < groupNames.size(); i++)
    {
        ScoreGroup group;
        group.groupName = groupNames[i];
        for (size_t k = i * perGroup; k < (i + 1) * perGroup; k++)
        {
            group.names.push_back(names[k]);
            // k only rises, so once the scores run out no later one is added; what a group holds
            // is an unbroken run from its first name, and the indexes still match.
            if (k < scores.size()) group.scores.push_back(scores[k]);
        }
        groups.push_back(std::move(group));
    }
    return groups;
}

HighScoresUserInterface::HighScoresUserInterface(UIClientGame *game) : UserInterface(game) {}

// A true result also means that the connection pointer is not null, which onActivate relies on
// when it uses the pointer without a test of its own.
bool HighScoresUserInterface::isMasterConnected() const
{
    const MasterServerConnection *master = toClientGame(getGame())->getConnectionToMaster();
    return master && master->getConnectionState() == TNL::NetConnection::Connected;
}

void HighScoresUserInterface::onActivate()
{
    // Lowered before the request, so the tables of an earlier visit are not shown as if they were
    // the new reply.
    mHaveScores = false;
    if (isMasterConnected()) toClientGame(getGame())->getConnectionToMaster()->c2mRequestHighScores();
}

void HighScoresUserInterface::onReactivate()
{
    getUIManager()->returnToPreviousScreen();
}

bool HighScoresUserInterface::onKeyDown(InputCode code)
{
    // The base class sees the key first; a key it handles does not close the screen.
    if (UserInterface::onKeyDown(code)) return true;
    getUIManager()->returnToPreviousScreen();
    return false;
}

void HighScoresUserInterface::setHighScores(const std::vector<std::string> &groupNames,
                                            const std::vector<std::string> &names,
                                            const std::vector<std::string> &scores)
{
    mScoreGroups.clear();
    if (groupNames.empty()) return;
    mScoreGroups = makeScoreGroups(groupNames, names, scores);
    // This flag is what switches render from the waiting view to the tables, so it goes up only
    // after the groups are in place.
    if (!mScoreGroups.empty()) mHaveScores = true;
}

void HighScoresUserInterface::render()
{
    if (mHaveScores)
        renderScores();
    else
        renderWaiting();
}

void HighScoresUserInterface::renderScores() const
{
    // Pushed before any group is drawn because renderGroup measures its score column in the
    // current font; the pop at the end must stay paired with it.
    FontManager::pushFontContext(HelpContext);
    const ScreenInfo &screen = VideoSystem::getScreenInfo();
    glColor(Colors::green);
    drawCenteredUnderlinedString(TitleTop, TitleSize, HighScoresTitle);

    const S32 rightColumnX = screen.getGameCanvasWidth() / 2;
    S32 y = FirstRowTop;
    // With an odd number of groups the last one stands alone on the left, and y needs no further
    // step because no pair follows.
    for (size_t i = 0; i < mScoreGroups.size(); i += 2)
    {
        renderGroup(mScoreGroups[i], LeftColumnX, y);
        // The right-hand group alone sets where the next pair starts.
        if (i + 1 < mScoreGroups.size()) y = renderGroup(mScoreGroups[i + 1], rightColumnX, y) + PairGap;
    }

    glColor(FooterColor);
    drawCenteredString(screen.getGameCanvasHeight() - FooterRise, FooterSize, WeekEndText);
    FontManager::popFontContext();
}

S32 HighScoresUserInterface::renderGroup(const ScoreGroup &group, S32 x, S32 y) const
{
    const S32 canvasWidth = VideoSystem::getScreenInfo().getGameCanvasWidth();
    glColor(GroupNameColor);
    drawString(x, y, GroupNameSize, group.groupName.c_str());
    glColor(RuleColor);
    // On a canvas 800 wide the left rule runs from 15 to 385 and the right one from 400 to 770, so
    // the two never touch.
    drawHorizLine(F32(x), F32(canvasWidth / 2 + x - RuleShortening), F32(y + RuleDrop));

    // A missing score shows as empty text.
    const auto scoreOf = [&group](size_t k) { return k < group.scores.size() ? group.scores[k] : std::string(); };
    // The first score alone sets the column width. Scores end at a common right edge, so a wider
    // one further down grows to the left and does not push the names.
    const S32 width = group.names.empty() ? 0 : getStringWidth(EntrySize, scoreOf(0).c_str());
    // From y = 95, three names stand at 125, 146 and 167, and 188 is returned; renderScores then
    // adds PairGap and starts the next pair at 228.
    S32 rowTop = y + FirstEntryDrop;
    for (size_t k = 0; k < group.names.size(); k++, rowTop += EntryHeight)
    {
        glColor(Colors::cyan);
        drawStringr(x + width + ScoreEndPad, rowTop, EntrySize, scoreOf(k).c_str());
        glColor(Colors::yellow);
        drawString(x + width + NameStartPad, rowTop, EntrySize, group.names[k].c_str());
    }
    return rowTop;
}

void HighScoresUserInterface::renderWaiting() const
{
    UIManager *manager = getUIManager();
    // The manager's message box is borrowed and drawn directly, without being activated, so its
    // texts are set afresh on each frame.
    ErrorMessageUserInterface *box = manager->getErrorMessageUserInterface();
    box->clearMessage();
    box->setInstr("");
    if (!isMasterConnected())
    {
        box->setTitle(HighScoresNoMasterTitle);
        box->setMessage(NoMasterText);
        // Switched off for this one draw only and set back to true straight after, since the box
        // does not belong to this screen.
        box->setRenderUnderlyingScreen(false);
        box->render();
        box->setRenderUnderlyingScreen(true);
        return;
    }

    std::vector<std::string> lines;
    wrapString(MessageBoxContext, RetrievingText, WaitingWrapWidth, WaitingWrapSize, lines);
    // The symbols take the address of a colour, so the colours are static and outlive any symbol
    // that points to them.
    static const Color blue = Colors::blue, cyan = Colors::cyan;
    UI::SymbolStringSet block(WaitingLineGap);
    for (const std::string &line : lines)
        block.add(UI::SymbolString(std::make_shared<UI::SymbolText>(line, WaitingTextSize, MessageBoxContext, &blue)));
    block.add(UI::SymbolString(std::make_shared<UI::SymbolBlank>(0, WaitingBlankHeight)));
    block.add(UI::SymbolString(std::make_shared<UI::SymbolSpinner>(SpinnerSize, &cyan)));

    const ScreenInfo &screen = VideoSystem::getScreenInfo();
    // Half of the height left over goes above the block, which centres it for any number of
    // wrapped lines.
    block.render(screen.getGameCanvasWidth() / 2, (screen.getGameCanvasHeight() - block.getHeight()) / 2,
                 UI::AlignmentCenter);
}

} // namespace Vyn
