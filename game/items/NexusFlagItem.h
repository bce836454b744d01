// The flag of the Nexus game: a flag item that stands for a count of
// flags. Every ship carries one as its counter (mounted at each spawn);
// loose ones lie where ships died or dropped flags. It never goes home,
// and carrying it does not reveal a cloaked ship.
//
// Never read from a level (the reader makes plain flags of its keywords).
// The server decides all counts; clients follow its updates. Main thread
// only.
#pragma once

#include "game/items/FlagItem.h"

namespace Vyn
{

class NexusFlagItem : public FlagItem
{
    TNL_DECLARE_CLASS(NexusFlagItem);

  public:
    // Update bit of the count, after FlagItem's.
    static constexpr U32 CountMask = TNL::BIT(9); // 0x200
    static constexpr U8 CountBitCount = 32;
    // A ship's death or drop makes at most this many loose flags.
    static constexpr U32 MaxScatteredItems = 200;
    // Where a carried counter's number is drawn, from the ship.
    static inline const Point CountTextOffset = Point(10, -46);
    static constexpr F32 CountTextSize = 12;

    // At (0, 0), at rest, empty (a ghost before its first update).
    NexusFlagItem() : NexusFlagItem(Point(0, 0), Point(0, 0), 0, false) {}
    // A flag of count flags moving at vel; with useDropDelay no ship may
    // take it for the drop delay.
    NexusFlagItem(const Point &pos, const Point &vel, U32 count, bool useDropDelay);
    NexusFlagItem *clone() const override { return new NexusFlagItem(*this); }

    // Server, on the counter of a ship. With the carrier gone, the flags
    // plus the ship's own scatter and the counter is deleted; otherwise
    // the drop is announced, the flags scatter and the counter stays
    // mounted, empty. Nothing on a ghost or outside a database.
    void dismount(DismountReason reason) override;
    bool makesCarrierVisible() const override { return false; }
    // Nexus flags never go home.
    void sendHome() override {}
    void setFlagCount(S32 count) override;
    S32 getFlagCount() const override { return S32(mFlagCount); }

    // Server, while mounted: n loose flags at the carrier, n at most
    // MaxScatteredItems; more are shared out over that many items whose
    // counts differ by one at most. The counter is then empty.
    void scatterFlags(U32 n);

    // The count under CountMask, then the flag's own form.
    U32 writeUpdate(TNL::GhostConnection *connection, U32 updateMask, TNL::BitStream *stream) override;
    void readUpdate(TNL::GhostConnection *connection, TNL::BitStream *stream) override;

    void renderItem(const Point &pos) override { renderItemAlpha(pos, 1); }
    // The flag; a carried one with flags shows the count in a colour by size.
    void renderItemAlpha(const Point &pos, F32 alpha) override;
    // The colour of a carried count.
    static Color getCountColor(U32 count);

  protected:
    NexusFlagItem(const NexusFlagItem &other) = default;

  private:
    U32 mFlagCount = 0;
};

} // namespace Vyn
