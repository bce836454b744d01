#include "config/BanList.h"
#include "tests/tnl/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Vyn;
using Texts = std::vector<std::string>;

namespace
{

TEST(BanListTest, LoadsWellFormedBansAndLogsTheRest)
{
    BanList bans("unused");
    LogCapture log(TNL::LogAllTypes);
    bans.loadBanList({"1.2.3.4|kolbrandix|20110131T123000|30", "*|bob|20110131T123000|120",
                      "1.2.3.4|only three|x", "1.2.3.4|nick|2011-01-31|30",
                      "1.2.3.4|nick|20110131T123000|soon", ""});

    EXPECT_EQ(bans.banListToString(),
              (Texts{"1.2.3.4|kolbrandix|20110131T123000|30", "*|bob|20110131T123000|120"}));
    EXPECT_TRUE(log.contains("Loading ban: *|bob|20110131T123000|120"));
    EXPECT_TRUE(log.contains("Ban list item on line 3 is malformed: 1.2.3.4|only three|x"));
    EXPECT_TRUE(log.contains("Ban list item on line 5 is malformed: 1.2.3.4|nick|20110131T123000|soon"));
    EXPECT_TRUE(log.contains("Ban list item on line 6 is malformed: "));

    bans.loadBanList({}); // replaces, never appends
    EXPECT_TRUE(bans.banListToString().empty());
    EXPECT_EQ(BanList::getDelimiter(), "|");
    EXPECT_EQ(BanList::getWildcard(), "*");
}

} // namespace
