/*
 * Measures rich-text symbols and draws them as rows, stacks of rows and columns of stacks. Drawing
 * runs downward: a collection asks its sets for one line at a time, a set gives its line a
 * position, and the row moves x across its symbols while they draw themselves. A row stores its
 * width and height when built, but getHeight() asks the symbols again, and the sets place their
 * lines by that fresh value. The other render() overloads of a row end in the virtual one that
 * takes F32 coordinates and a block width, so a subclass changes the drawing by overriding that
 * one.
 */
#include "client/ui/SymbolString.h"

#include "client/ui/SymbolParse.h"

#include <algorithm>
#include <climits>

namespace Vyn::UI
{

namespace
{
S32 sumWidths(const SymbolList &symbols)
{
    S32 width = 0;
    for (const SymbolShapePtr &symbol : symbols)
        width += symbol->getWidth();
    return width;
}

// The tallest (widest) symbol, also when all are below 0 (blank lines are
// -1 high); 0 for an empty list.
S32 maxHeight(const SymbolList &symbols)
{
    if (symbols.empty()) return 0;
    S32 height = INT_MIN;
    for (const SymbolShapePtr &symbol : symbols)
        height = std::max(height, symbol->getHeight());
    return height;
}

S32 maxWidth(const SymbolList &symbols)
{
    if (symbols.empty()) return 0;
    S32 width = INT_MIN;
    for (const SymbolShapePtr &symbol : symbols)
        width = std::max(width, symbol->getWidth());
    return width;
}
} // namespace

// ---- SymbolString ----

SymbolString::SymbolString() : SymbolShape(0, 0, nullptr), mAlignment(AlignmentNone) {}

SymbolString::SymbolString(const SymbolList &symbols, Alignment alignment)
    : SymbolShape(sumWidths(symbols), maxHeight(symbols), nullptr), mSymbols(symbols), mAlignment(alignment)
{
}

SymbolString::SymbolString(const SymbolShapePtr &symbol)
    : SymbolShape(symbol->getWidth(), symbol->getHeight(), nullptr), mSymbols{symbol}, mAlignment(AlignmentNone)
{
}

SymbolString::~SymbolString() = default;

// The block width of -1 marks a row that stands alone. A LayeredSymbolString used as a symbol
// inside another row also enters here, and the virtual call takes it to its own drawing.
void SymbolString::render(const Point &center) const
{
    render(center.x, center.y, AlignmentCenter, -1);
}

S32 SymbolString::getHeight() const
{
    return maxHeight(mSymbols);
}

bool SymbolString::getHasGap() const
{
    return std::any_of(mSymbols.begin(), mSymbols.end(),
                       [](const SymbolShapePtr &symbol) { return symbol->getHasGap(); });
}

S32 SymbolString::render(F32 x, F32 y, Alignment alignment, S32 blockWidth) const
{
    if (mSymbols.empty()) return mHeight;

    // The half is a whole number: with x = 100 and mWidth = 41 the left edge becomes 100 - 20 =
    // 80.
    if (alignment == AlignmentCenter) x -= F32(mWidth / 2);
    if (blockWidth >= 0)
    {
        const Alignment own = mAlignment == AlignmentNone ? alignment : mAlignment;
        // Shifts the row from its own centred start to the block's left edge. With x = 200, a row
        // 40 wide and a block 100 wide, the line above gives 180 and this one 180 - 30 = 150,
        // which is 200 - 50.
        if (own == AlignmentLeft && alignment == AlignmentCenter) x -= F32((blockWidth - mWidth) / 2);
    }
    for (const SymbolShapePtr &symbol : mSymbols)
    {
        const S32 width = symbol->getWidth();
        // Symbols are placed by their centre, so half the width is added for drawing and the full
        // width for the step to the next symbol.
        symbol->render(Point(x + F32(width / 2), y));
        x += F32(width);
    }
    return mHeight;
}

S32 SymbolString::render(S32 x, S32 y, Alignment alignment, S32 blockWidth) const
{
    return render(F32(x), F32(y), alignment, blockWidth);
}

S32 SymbolString::render(const Point &pos, Alignment alignment) const
{
    return render(pos.x, pos.y, alignment, -1);
}

void SymbolString::clear()
{
    mSymbols.clear();
    mWidth = 0;
    mHeight = 0;
}

void SymbolString::setSymbols(const SymbolList &symbols)
{
    mSymbols = symbols;
    mWidth = sumWidths(symbols);
}

void SymbolString::setSymbolsFromString(const std::string &text, const InputCodeManager *inputCodes,
                                        FontContext context, S32 fontSize, const Color *color)
{
    SymbolList symbols;
    symbolParse(inputCodes, text, symbols, context, fontSize, color);
    setSymbols(symbols);
}

// ---- LayeredSymbolString ----

LayeredSymbolString::LayeredSymbolString(const SymbolList &symbols) : SymbolString(symbols, AlignmentNone)
{
    // The base constructor has added the widths up, but overlaid symbols take only the room of the
    // widest: 20 and 12 give 20, not 32. The height is already the maximum.
    mWidth = maxWidth(symbols);
}

// x is the centre here for every alignment, since the symbols share one point; alignment and block
// width have no effect.
S32 LayeredSymbolString::render(F32 x, F32 y, Alignment, S32) const
{
    for (const SymbolShapePtr &symbol : mSymbols)
        symbol->render(Point(x, y));
    return mHeight;
}

// ---- SymbolStringSet ----

SymbolStringSet::SymbolStringSet(S32 gap) : mGap(gap) {}

SymbolStringSet::~SymbolStringSet() = default;

// Lines are stored by value as SymbolString, so the render() override of a derived class is lost
// in the copy.
void SymbolStringSet::add(const SymbolString &line)
{
    mLines.push_back(line);
}

void SymbolStringSet::clear()
{
    mLines.clear();
}

S32 SymbolStringSet::getItemCount() const
{
    return S32(mLines.size());
}

S32 SymbolStringSet::getWidth() const
{
    S32 width = 0;
    for (const SymbolString &line : mLines)
        width = std::max(width, line.getWidth());
    return width;
}

S32 SymbolStringSet::getHeight() const
{
    S32 height = 0;
    for (const SymbolString &line : mLines)
        height += line.getHeight() + (line.getHasGap() ? mGap : 0);
    return height;
}

S32 SymbolStringSet::render(F32 x, F32 y, Alignment alignment) const
{
    // The widest line sets the block that left-aligned lines of a centred set line up with.
    const S32 blockWidth = getWidth();
    S32 used = 0;
    for (const SymbolString &line : mLines)
    {
        line.render(x, y + F32(used), alignment, blockWidth);
        used += line.getHeight() + mGap;
    }
    return used;
}

S32 SymbolStringSet::render(S32 x, S32 y, Alignment alignment) const
{
    return render(F32(x), F32(y), alignment);
}

S32 SymbolStringSet::renderLine(S32 index, F32 x, F32 y, Alignment alignment) const
{
    if (index < 0 || index >= getItemCount()) return 0;
    const SymbolString &line = mLines[size_t(index)];
    line.render(x, y, alignment, -1);
    return line.getHeight() + (line.getHasGap() ? mGap : 0);
}

// ---- SymbolStringSetCollection ----

SymbolStringSetCollection::~SymbolStringSetCollection() = default;

// The three vectors run in parallel, and render() reads them with one index, so they must grow and
// be cleared together.
void SymbolStringSetCollection::addSymbolStringSet(const SymbolStringSet &set, Alignment alignment, S32 x)
{
    mSets.push_back(set);
    mAlignments.push_back(alignment);
    mXPositions.push_back(x);
}

void SymbolStringSetCollection::clear()
{
    mSets.clear();
    mAlignments.clear();
    mXPositions.clear();
}

S32 SymbolStringSetCollection::render(S32 y) const
{
    S32 rows = 0;
    for (const SymbolStringSet &set : mSets)
        rows = std::max(rows, set.getItemCount());

    S32 used = 0;
    for (S32 row = 0; row < rows; row++)
    {
        S32 rowHeight = 0;
        // A set with fewer lines returns 0 for the missing rows and leaves the height to the
        // others. Starting from 0 also keeps a blank line of height -1 from pulling the next row
        // up.
        for (size_t i = 0; i < mSets.size(); i++)
            rowHeight = std::max(rowHeight, mSets[i].renderLine(row, F32(mXPositions[i]), F32(y + used), mAlignments[i]));
        used += rowHeight;
    }
    return used;
}

} // namespace Vyn::UI
