// The common base of the multi-page help screens (the client's and the
// editor's): the page frame with its title, page number and footer, the
// packing of action/control pairs into two rich-text stacks whose lines
// pair up, and the two-column table of console commands. Keeps no page
// state. Main thread only; drawing needs the context and the fonts.
#pragma once

#include "client/ui/SymbolString.h"
#include "client/ui/UserInterface.h"

#include <array>

namespace Vyn
{

class GameSettings;

// (action or marker, control or header text). The marker "-" makes a rule,
// "HEADER" a red group header of the second text.
struct ControlString
{
    const char *first;
    const char *second;
};

inline constexpr const char *InstructionsRuleMarker = "-";
inline constexpr const char *InstructionsHeaderMarker = "HEADER";

constexpr S32 InstructionsSetGap = 8;
constexpr S32 InstructionsHeaderSize = 25;
constexpr S32 InstructionsPackSize = 18;
constexpr S32 InstructionsRuleWidth = 335;

class AbstractInstructionsUserInterface : public UserInterface
{
  public:
    explicit AbstractInstructionsUserInterface(UIClientGame *game);
    ~AbstractInstructionsUserInterface() override;

    // Title, "PAGE page/pageCount", the footer and the two rules.
    void renderHeader(const char *title, S32 page, S32 pageCount);
    // One line into each set per pair, tokens resolved through the
    // settings' bindings now.
    static void pack(UI::SymbolStringSet &actions, UI::SymbolStringSet &controls, const ControlString *list, S32 count,
                     GameSettings *settings);
    // The intro, then pairs of code example and description until the first
    // pair with an empty first text; a first text starting with "-" draws a rule.
    static void renderConsoleCommands(const UI::SymbolStringSet &intro, const char *const *pairs);

    virtual void nextPage() = 0;
    virtual void prevPage() = 0;

  protected:
    // The page keys every help screen shares: back, forward (also the Help
    // binding) and Esc back to the previous screen; false for other keys.
    bool handlePageKeys(InputCode code);

    // The first four are the special-keys table of the in-game help.
    std::array<UI::SymbolStringSet, 6> mSymbolSets;

  private:
    S32 mHeaderWidth = -1;
};

} // namespace Vyn
