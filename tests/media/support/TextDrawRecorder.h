// Records every string the text functions draw, for layout tests: install
// one for the length of a test (it removes itself when destroyed).
#pragma once

#include "media/TextLayout.h"

#include <algorithm>
#include <string>
#include <vector>

namespace Vyn::TestSupport
{

class TextDrawRecorder : public TextDrawListener
{
  public:
    TextDrawRecorder() { setTextDrawListener(this); }
    ~TextDrawRecorder() override { setTextDrawListener(nullptr); }
    TextDrawRecorder(const TextDrawRecorder &) = delete;
    TextDrawRecorder &operator=(const TextDrawRecorder &) = delete;

    void onTextDrawn(const DrawnText &text) override { drawn.push_back(text); }

    // The first string drawn with exactly this text, or null.
    const DrawnText *find(const std::string &text) const
    {
        const auto found = std::find_if(drawn.begin(), drawn.end(),
                                        [&](const DrawnText &item) { return item.text == text; });
        return found == drawn.end() ? nullptr : &*found;
    }

    std::vector<DrawnText> drawn;
};

} // namespace Vyn::TestSupport
