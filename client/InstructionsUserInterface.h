// The client's sixteen help pages: controls (rebuilt for the input mode at
// each activation), loadouts, modules with ship pictures, weapons and game
// objects drawn live by their renderers, game types, badges and the chat
// commands by category. Made by the screen manager on first use and kept;
// other screens open it at a page with activatePage. Main thread only.
#pragma once

#include "client/ui/AbstractInstructionsUserInterface.h"
#include "tnl/tnlVector.h"

#include <functional>

namespace Vyn
{

constexpr S32 InstructionPageCount = 16;
constexpr S32 InstructionObjectCount = 29;
constexpr S32 InstructionObjectsPerPage = 6;
constexpr S32 InstructionFirstObjectPage = 3;
constexpr S32 InstructionGameTypesPage = 8;
constexpr S32 InstructionFirstCommandPage = 10;

// The title of a page 0 to 15; "" for another.
const char *getInstructionPageTitle(S32 page);

class InstructionsUserInterface : public AbstractInstructionsUserInterface
{
  public:
    explicit InstructionsUserInterface(UIClientGame *game);
    ~InstructionsUserInterface() override;

    void render() override;
    void onActivate() override;
    bool onKeyDown(InputCode code) override;

    // Activates the screen (remembering the current one), then shows page.
    void activatePage(S32 page);
    S32 getPage() const { return mPage; }
    void nextPage() override;
    void prevPage() override;

    // The clock of the pictures animated by real time (the core); tests fix it.
    void setRealClock(std::function<U32()> clock) { mRealClock = std::move(clock); }

    // The first line's two sets of the controls table, as packed.
    const UI::SymbolStringSet &getControlsSet(S32 index) const { return mControlSets[size_t(index)]; }

    // A block of lines: the first a centred header, the rest parsed text.
    void addTextBlock(UI::SymbolStringSet &set, const Color &headerColor, const Color &textColor,
                      const char *const *lines, S32 count, S32 size) const;

  private:
    void buildControls();
    void buildLoadoutPage();
    void buildCommandIntro();
    void buildGameTypesPage();
    void renderPage();
    void renderControls() const;
    void renderModules() const;
    void renderObjects(S32 firstIndex) const;
    void renderBadges() const;
    void renderCommands(S32 category) const;

    S32 mPage = 0;
    S32 mCol1, mCol2, mCol3, mCol4;
    S32 mControlWidth = 0;
    std::array<UI::SymbolStringSet, 4> mControlSets;
    UI::SymbolStringSetCollection mControls;
    UI::SymbolStringSet mLoadoutSet;
    UI::SymbolStringSet mCommandsIntroSet;
    UI::SymbolStringSet mGameTypesSet;
    bool mGameTypesBuilt = false;
    Vector<Point> mTestItemOutline;
    Vector<Point> mResourceItemOutline;
    std::function<U32()> mRealClock;
};

// Entry index (0 to InstructionObjectCount - 1) of the object pages drawn
// around the origin; an empty entry draws nothing.
void renderInstructionObject(S32 index, U32 time, U32 realTime, const Vector<Point> &testOutline,
                             const Vector<Point> &resourceOutline);

// Opens the help screen at page, remembering the current screen.
void activateInstructionsPage(UIManager *manager, S32 page);
// The same at the first page, as a menu item's callback.
void openInstructions(UIClientGame *game, S32 unused);

} // namespace Vyn
