// The editor's one-value prompts (an object's id, an angle, a scale
// factor): a quick menu of a single entry line over the editor, anchored at
// the canvas centre, without a highlight bar. Enter hands the text to the
// editor with the prompt's kind and returns to it; Esc returns without
// applying. The editor makes one per prompt and keeps it until the next.
// Main thread only.
#pragma once

#include "editor/QuickMenuUI.h"

#include <string>

namespace Vyn
{

class SimpleTextEntryMenuUI : public QuickMenuUI
{
  public:
    // kind is one of EditorModel's prompt kinds.
    SimpleTextEntryMenuUI(UIClientGame *game, const std::string &title, S32 kind);

    std::string getTitle() const override { return getMenuTitle(); }
    // Applies the entry line's text through the editor.
    void doneEditing() override;
    S32 getKind() const { return mKind; }

  private:
    S32 mKind;
};

} // namespace Vyn
