// The help items' texts and what triggers them, one row per item in item
// order.
#include "client/HelpItemManager.h"

#include "game/objects/ObjType.h"

namespace Vyn::UI
{

// Supplies the data behind each help item: the object type that brings it up (HelpItemNoObject
// where none does), two flags, the teams it applies to, its trigger and its text lines. Fields are
// filled by position, and a row's index is its item number, so a row put in the middle renumbers
// those after it. Too many rows for HelpItemCount fail to compile, but missing ones at the end are
// silently zero-filled. Rows may share a type and differ by team: the three Turret rows, 22 to 24,
// split it into friendly, enemy or hostile, and neutral. Names in double square brackets stand for
// keys or icons.
const HelpItemRow HelpItemTable[HelpItemCount] = {
    // 0
    {HelpItemNoObject, false, false, HelpAnyTeam, HelpAlways,
     {"Wecome to Vantrel.  I'll help you get",
      "oriented and find your way around.",
      "You can disable these messages in the Options menu."}},
    // 1
    {HelpItemNoObject, false, false, HelpAnyTeam, HelpPacedHigh,
     {"Move your ship with the [[MOVEMENT]] keys.",
      "Aim and fire with the mouse."}},
    // 2
    {HelpItemNoObject, false, false, HelpAnyTeam, HelpPacedHigh,
     {"Move your ship with the left joystick.",
      "Aim and fire with the right."}},
    // 3
    {HelpItemNoObject, false, false, HelpAnyTeam, HelpPacedHigh,
     {"Your weapons and modules are shown",
      "in the upper left corner of the screen."}},
    // 4
    {HelpItemNoObject, false, false, HelpAnyTeam, HelpPacedHigh,
     {"Activate ship modules with",
      "[[MODULE_CTRL1]] and [[MODULE_CTRL2]]."}},
    // 5
    {HelpItemNoObject, false, false, HelpAnyTeam, HelpPacedLow,
     {"Feeling lost?  See the commander's map by pressing [[ShowCmdrMap]]."}},
    // 6
    {HelpItemNoObject, false, false, HelpAnyTeam, HelpPacedHigh,
     {"Switch weapons with [[CHANGEWEP]]."}},
    // 7
    {HelpItemNoObject, false, false, HelpAnyTeam, HelpPacedLow,
     {"Change your ship configuration",
      "by pressing [[ShowLoadoutMenu]]."}},
    // 8
    {HelpItemNoObject, false, false, HelpAnyTeam, HelpPacedLow,
     {"Vantrel has several game modes.",
      "Check the current objective by pressing [[Mission]]."}},
    // 9
    {HelpItemNoObject, false, false, HelpAnyTeam, HelpPacedLow,
     {"The current game type, time left, and winning score",
      "are shown in the lower-right of the screen."}},
    // 10
    {HelpItemNoObject, false, false, HelpAnyTeam, HelpPacedLow,
     {"This is your energy.  You will",
      "need it for shooting and modules."}},
    // 11
    {HelpItemNoObject, false, false, HelpAnyTeam, HelpPacedLow,
     {"Objective arrows point the way to critical objects."}},
    // 12
    {HelpItemNoObject, false, false, HelpAnyTeam, HelpPacedLow,
     {"Feeling lonely?  Playing with others is better, but you",
      "can add some bots from the Robots options menu."}},
    // 13
    {HelpItemNoObject, false, false, HelpAnyTeam, HelpPacedLow,
     {"Like to be sneaky?  Try the cloak module."}},
    // 14
    {HelpItemNoObject, false, false, HelpAnyTeam, HelpPacedLow,
     {"Who is winning?  Hit [[ShowScoreboard]] to see the scoreboard."}},
    // 15
    {HelpItemNoObject, false, false, HelpAnyTeam, HelpPacedLow,
     {"You have the Turbo module.  Try double-click the activation key."}},
    // 16
    {HelpItemNoObject, false, false, HelpAnyTeam, HelpPacedLow,
     {"[[Help]] will give you more help if you need it."}},
    // 17
    {TypeNumber::RepairItem, true, false, HelpAnyTeam, HelpObjectInfo,
     {"Repair items heal your ship."}},
    // 18
    {TypeNumber::TestItem, true, false, HelpAnyTeam, HelpObjectInfo,
     {"Test Items are just bouncy objects that don't do much."}},
    // 19
    {TypeNumber::ResourceItem, true, false, HelpAnyTeam, HelpObjectInfo,
     {"If you have the Engineer module (which is",
      "only permitted on some levels), then you can use",
      "Resource Items to build things.  Otherwise,",
      "they are just bouncy objects."}},
    // 20
    {TypeNumber::Nexus, true, false, HelpAnyTeam, HelpObjectInfo,
     {"In a Nexus Game, bring flags to the Nexus ([[NEXUS_ICON]]) to score points."}},
    // 21
    {TypeNumber::EnergyItem, true, false, HelpAnyTeam, HelpObjectInfo,
     {"Energy Items recharge your batteries."}},
    // 22
    {TypeNumber::Turret, true, false, HelpFriendly, HelpObjectInfo,
     {"Friendly turrets are mostly harmless."}},
    // 23
    {TypeNumber::Turret, true, false, HelpEnemyOrHostile, HelpAlert,
     {"Enemy turrets are dangerous."}},
    // 24
    {TypeNumber::Turret, true, false, HelpNeutral, HelpObjectInfo,
     {"Neutral turrets can be taken over with the Repair module."}},
    // 25
    {TypeNumber::ForceFieldProjector, true, false, HelpNeutral, HelpObjectInfo,
     {"Neutral forcefields can be taken over with the Repair module."}},
    // 26
    {TypeNumber::Teleporter, true, false, HelpAnyTeam, HelpObjectInfo,
     {"Teleporters will take you places!"}},
    // 27
    {TypeNumber::SpeedZone, true, false, HelpAnyTeam, HelpObjectInfo,
     {"Use GoFasts to move around quickly."}},
    // 28
    {TypeNumber::ForceField, true, false, HelpFriendly, HelpObjectInfo,
     {"Friendly forcefields will let you pass freely."}},
    // 29
    {TypeNumber::ForceFieldProjector, true, false, HelpFriendlyOrNeutral, HelpObjectInfo,
     {"Damaged forcefields can be repaired with the Repair module."}},
    // 30
    {TypeNumber::ForceFieldProjector, true, false, HelpEnemyOrHostile, HelpObjectInfo,
     {"Disable enemy forcefields by damaging their projector."}},
    // 31
    {TypeNumber::Asteroid, true, false, HelpAnyTeam, HelpAlert,
     {"Careful!"}},
    // 32
    {TypeNumber::Mine, true, false, HelpEnemyHostileOrNeutral, HelpAlert,
     {"Enemy mines can be hard to see.  Watch out!"}},
    // 33
    {TypeNumber::Mine, true, false, HelpFriendly, HelpAlert,
     {"Friendly mines are easy to see but dangerous."}},
    // 34
    {TypeNumber::SpyBug, true, false, HelpFriendly, HelpObjectInfo,
     {"This is a SpyBug. See enemy ships on the Cmdrs Map ([[ShowCmdrMap]]).",
      "Place your own with the Sensor module."}},
    // 35
    {TypeNumber::LoadoutZone, false, false, HelpFriendlyOrNeutral, HelpAlways,
     {"You've selected a new ship configuration.",
      "Find a Loadout Zone ([[LOADOUT_ICON]]) to make the changes."}},
    // 36
    {HelpItemNoObject, false, false, HelpAnyTeam, HelpAlways,
     {"You've selected a new ship configuration.",
      "This level has no Loadout Zones, so",
      "you will get your new loadout when you respawn."}},
    // 37
    {HelpItemNoObject, false, false, HelpAnyTeam, HelpAlways,
     {"Loadout updated.  Good job!"}},
    // 38
    {HelpItemNoObject, false, false, HelpAnyTeam, HelpAlert,
     {"Someone is sending chat messages.  Use [[TeamChat]] or [[GlobalChat]] to respond.",
      "[[TeamChat]] sends a message to your team, [[GlobalChat]] sends one to everyone."}},
    // 39
    {HelpItemNoObject, false, false, HelpAnyTeam, HelpPacedLow,
     {"You are carrying an object.  Hit [[DropItem]] to drop it."}},
    // 40
    {HelpItemNoObject, false, false, HelpAnyTeam, HelpPacedLow,
     {"Like this level?  Rate it with [[ToggleRating]]."}},
    // 41
    {HelpItemNoObject, false, false, HelpAnyTeam, HelpGameTypeIntro,
     {"This is a Vanmatch game.  Kill everyone!"}},
    // 42
    {HelpItemNoObject, false, false, HelpAnyTeam, HelpGameTypeIntro,
     {"This is a team Vanmatch game.",
      "Kill everyone not on your team!"}},
    // 43
    {HelpItemNoObject, false, false, HelpAnyTeam, HelpGameTypeIntro,
     {"This is a Core game.",
      "Kill enemy cores and defend your own."}},
    // 44
    {HelpItemNoObject, false, false, HelpAnyTeam, HelpGameTypeIntro,
     {"This is a Capture the Flag game.",
      "Touch the enemy flag to yours to score."}},
    // 45
    {HelpItemNoObject, false, false, HelpAnyTeam, HelpGameTypeIntro,
     {"This is a Hold the Flag game.",
      "Keep enemy flags in your capture zones ([[GOAL_ICON]]) for points."}},
    // 46
    {HelpItemNoObject, false, false, HelpAnyTeam, HelpGameTypeIntro,
     {"This is a Nexus game.  Kill players, collect their flags,",
      "and return them to the Nexus ([[NEXUS_ICON]]) when it turns green."}},
    // 47
    {HelpItemNoObject, false, false, HelpAnyTeam, HelpGameTypeIntro,
     {"This is a Rabbit game.  You get points by holding the flag."}},
    // 48
    {HelpItemNoObject, false, false, HelpAnyTeam, HelpGameTypeIntro,
     {"This is a team Rabbit game.",
      "You get points when your team controls the flag."}},
    // 49
    {HelpItemNoObject, false, false, HelpAnyTeam, HelpGameTypeIntro,
     {"This is a Retrieve game.",
      "Collect your flags in your goal zones ([[GOAL_ICON]]) to score."}},
    // 50
    {HelpItemNoObject, false, false, HelpAnyTeam, HelpGameTypeIntro,
     {"This is a Soccer game.",
      "Score by getting the ball",
      "into an enemy goal ([[GOAL_ICON]])."}},
    // 51
    {HelpItemNoObject, false, false, HelpAnyTeam, HelpGameTypeIntro,
     {"This is a Zone Control game.",
      "Capture zones ([[GOAL_ICON]]) by carrying the flag into them."}},
    // 52
    {HelpItemNoObject, false, false, HelpAnyTeam, HelpAlert,
     {"You have the flag (carrot)!  Keep it as long as you can!"}},
    // 53
    {HelpItemNoObject, false, false, HelpAnyTeam, HelpAlert,
     {"Another player grabbed the flag (carrot)!  KILL THEM!"}},
};

} // namespace Vyn::UI
