// The editor's one-value prompts (an object's id, an angle, a scale
// factor): a single entry line over the editor, anchored at the canvas
// centre. Enter hands the text to the editor with the prompt's kind and
// returns to it; Esc returns without applying. The editor makes one per
// prompt and keeps it until the next. Main thread only.
#pragma once

#include "client/ui/MenuUserInterface.h"

#include <string>

namespace Vyn
{

class SimpleTextEntryMenuUI : public MenuUserInterface
{
  public:
    static constexpr S32 TitleTextSize = 12;
    static constexpr S32 ItemTextSize = 20;
    static constexpr S32 HelpTextSize = 20;

    // kind is one of EditorModel's prompt kinds.
    SimpleTextEntryMenuUI(UIClientGame *game, const std::string &title, S32 kind);

    void render() override;
    void onEscape() override;
    // Applies the entry line's text through the editor.
    void doneEditing();
    S32 getKind() const { return mKind; }

  private:
    S32 mKind;
};

} // namespace Vyn
