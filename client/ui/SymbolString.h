// Rows of rich-text symbols, stacks of rows and columns of stacks. A row is
// drawn from its left edge, symbol after symbol, each around the baseline y;
// a stack draws its rows downward with a gap; a collection draws several
// stacks side by side, row by row. Same rules as the symbols: main thread
// only, drawing needs the context and the fonts.
#pragma once

#include "client/ui/SymbolShape.h"

namespace Vyn
{
class InputCodeManager;
}

namespace Vyn::UI
{

class SymbolString : public SymbolShape
{
  public:
    SymbolString(); // empty: no size, AlignmentNone
    SymbolString(const SymbolList &symbols, Alignment alignment);
    explicit SymbolString(const SymbolShapePtr &symbol);
    ~SymbolString() override;

    using SymbolShape::render;
    // Centred on the point.
    void render(const Point &center) const override;
    S32 getHeight() const override; // the tallest symbol now in the list
    bool getHasGap() const override;
    // x is the left edge for AlignmentLeft and the centre for AlignmentCenter.
    // With a block width of 0 or more, a left-aligned row (its own alignment,
    // or the caller's when it has none) of a centred block starts at the
    // block's left edge. Returns the stored height.
    virtual S32 render(F32 x, F32 y, Alignment alignment, S32 blockWidth) const;
    S32 render(S32 x, S32 y, Alignment alignment, S32 blockWidth) const;
    S32 render(const Point &pos, Alignment alignment) const;

    void clear();
    // Replaces the list; the width becomes the sum of the widths, the
    // stored height stays.
    void setSymbols(const SymbolList &symbols);
    // Parses text (see symbolParse) into a new list and sets it.
    void setSymbolsFromString(const std::string &text, const InputCodeManager *inputCodes, FontContext context,
                              S32 fontSize, const Color *color);

    const SymbolList &getSymbols() const { return mSymbols; }
    Alignment getAlignment() const { return mAlignment; }

  protected:
    SymbolList mSymbols;
    Alignment mAlignment;
};

using SymbolStringPtr = std::shared_ptr<SymbolString>;

// Symbols drawn over one another at one point: a controller button's face
// and its label.
class LayeredSymbolString : public SymbolString
{
  public:
    explicit LayeredSymbolString(const SymbolList &symbols);

    using SymbolString::render;
    S32 render(F32 x, F32 y, Alignment alignment, S32 blockWidth) const override;
};

class SymbolStringSet
{
  public:
    explicit SymbolStringSet(S32 gap);
    virtual ~SymbolStringSet();

    void add(const SymbolString &line);
    void clear();
    S32 getItemCount() const;
    S32 getWidth() const; // the widest line; 0 when empty
    // The line heights, and the gap after each line that keeps one.
    S32 getHeight() const;

    // Every line below the one before it, each followed by the gap; returns
    // the height used.
    S32 render(F32 x, F32 y, Alignment alignment) const;
    S32 render(S32 x, S32 y, Alignment alignment) const;
    // Line index alone; its height and, when it keeps one, the gap. An index
    // past the end draws nothing and gives 0.
    S32 renderLine(S32 index, F32 x, F32 y, Alignment alignment) const;

  private:
    S32 mGap;
    std::vector<SymbolString> mLines;
};

class SymbolStringSetCollection
{
  public:
    virtual ~SymbolStringSetCollection();

    // The set is copied.
    void addSymbolStringSet(const SymbolStringSet &set, Alignment alignment, S32 x);
    void clear();
    // Row by row: line i of every set, the row as tall as its tallest line;
    // returns the height used.
    S32 render(S32 y) const;

  private:
    std::vector<SymbolStringSet> mSets;
    std::vector<Alignment> mAlignments;
    std::vector<S32> mXPositions;
};

} // namespace Vyn::UI
