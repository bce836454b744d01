// The order of the selected objects that plugins read: by the whole
// selection time, then by serial number, also across the moment where the
// time's low 16 bits wrap.
#include "game/objects/ObjType.h"
#include "tests/editor/EditorFixture.h"

#include <algorithm>
#include <vector>

using namespace Vyn;

namespace
{

constexpr const char *FourItems = "GameType 10 8\n"
                                  "GridSize 1\n"
                                  "Team Blue 0 0 1\n"
                                  "ResourceItem 0 0\n"
                                  "ResourceItem 100 0\n"
                                  "ResourceItem 200 0\n"
                                  "ResourceItem 300 0\n";

TEST(EditorSelectionOrder, SelectionTimeThenSerialNumberAcrossA16BitWrap)
{
    EditorFixture editor(FourItems);
    std::vector<VtObject *> items;
    for (DatabaseObject *object : *editor.model.getLevelDatabase()->getObjectList())
        items.push_back(static_cast<VtObject *>(object));
    ASSERT_EQ(items.size(), 4u);
    std::sort(items.begin(), items.end(),
              [](const VtObject *a, const VtObject *b) { return a->getSerialNumber() < b->getSerialNumber(); });

    // Selected in the order 2, 0, 3 (3 in the same millisecond as 0, with
    // a higher serial number); 1 stays unselected. The low 16 bits of the
    // times read 0xFFFF for item 2 and 0x0001 for the later two.
    const struct
    {
        S32 item;
        U32 time;
    } selections[] = {{2, 0x1FFFF}, {0, 0x20001}, {3, 0x20001}};
    for (const auto &s : selections)
    {
        items[size_t(s.item)]->setSelected(true);
        items[size_t(s.item)]->setSelectedTime(s.time);
    }
    EXPECT_EQ(editor.model.getSelectedObjects(), (std::vector<VtObject *>{items[2], items[0], items[3]}));
}

} // namespace
