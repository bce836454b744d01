// Shared records of the statistics suites: a sample finished game, a text
// dump that compares whole records, and a writer of the bit layout built
// field by field from the format's rules (independently of the library's
// writer), for hand-made records of every version.
#pragma once

#include "stats/GameStats.h"
#include "tnl/tnlBitStream.h"

#include <sstream>
#include <string>

namespace Vyn
{

// The bytes are fixed, so the nonce comes out the same on each run and its value in a dump can be
// compared as text.
inline TNL::Nonce sampleNonce()
{
    const TNL::U8 bytes[TNL::Nonce::NonceSize] = {1, 2, 3, 4, 5, 6, 7, 8};
    return TNL::Nonce(bytes);
}

// Two teams, three players: one authenticated with a nonce, one robot, one
// local; weapons (one with hitBy only), modules and loadouts.
inline GameStats sampleGameStats()
{
    // The player count is set by hand and has to match the players pushed below: two in blue and
    // one in red make 3. StatsLayoutWriter writes it only for version 0. The duration of 300 is
    // above 255, so from version 1 on it takes the 32-bit form of compressedUnsigned.
    GameStats game;
    game.serverName = "Test Host";
    game.gameProtocolVersion = StatsGameProtocolVersion;
    game.buildVersion = StatsBuildVersion;
    game.gameType = "Capture the Flag";
    game.levelName = "Twin Forts";
    game.durationSeconds = 300;
    game.isTeamGame = true;
    game.playerCount = 3;

    TeamStats blue;
    blue.name = "Blue";
    // The number keeps blue in its highest byte and red in its lowest, while hexColor is ordered
    // red, green, blue. Blue is therefore 0xFF0000 here and "0000FF" there; the red team below is
    // the mirror case.
    blue.color = 0xFF0000;
    blue.hexColor = "0000FF";
    blue.score = 5;

    PlayerStats alice;
    alice.name = "Alice";
    alice.isAuthenticated = true;
    alice.nonce = sampleNonce();
    alice.points = 12;
    alice.kills = 4;
    alice.deaths = 2;
    alice.suicides = 1;
    alice.isAdmin = true;
    alice.isLevelChanger = true;
    alice.teamKills = 1;
    alice.flagPickups = 2;
    alice.flagDrops = 1;
    alice.flagReturns = 1;
    alice.flagScores = 1;
    alice.loadoutChanges = 2;
    alice.flightTimeSeconds = 290;
    alice.moduleStats = {{0, 12}, {1, 40}};
    // Both codes are above 255 and use the 32-bit form, while Bob's 0x41 (65) fits the 8-bit one,
    // so the sample covers both.
    alice.loadoutCodes = {0x230011, 0x10003};
    alice.weaponStats = {{0, 120, 30, 10}, {5, 3, 0, 0}};
    alice.asteroidKills = 3;
    alice.distanceTraveled = 1234;
    // push_back stores a copy, so a field set on alice after this line would not reach the team.
    // The same holds for the other players, and for the teams copied into game.teamStats.
    blue.playerStats.push_back(alice);

    PlayerStats robot;
    robot.name = "Robot";
    robot.isRobot = true;
    // A negative score exercises the other half of compressedSigned's short form: -3 is stored as
    // -3 + 256 = 253.
    robot.points = -3;
    robot.kills = 1;
    robot.deaths = 3;
    robot.weaponStats = {{1, 40, 5, 2}};
    blue.playerStats.push_back(robot);

    TeamStats red;
    red.name = "Red";
    red.color = 0x0000FF;
    red.hexColor = "FF0000";
    red.score = 3;
    PlayerStats bob;
    bob.name = "Bob";
    bob.points = 7;
    bob.isLocalClient = true;
    bob.weaponStats = {{2, 0, 0, 4}};
    bob.moduleStats = {{5, 2}};
    bob.loadoutCodes = {0x41};
    red.playerStats.push_back(bob);

    game.teamStats = {blue, red};
    return game;
}

// Prints one player with labelled values, then the lists in stored order, so the same entries in
// another order give a different text.
inline void dumpPlayer(std::ostream &out, const PlayerStats &p)
{
    // std::hex stays set on a stream, so each hex value is followed by std::dec; without it the
    // later counts would print in hex. The result is cast to int to print as a number.
    out << "  player " << p.name << " auth=" << p.isAuthenticated << " nonce=" << p.nonce.isValid() << ":"
        << std::hex << p.nonce.toU64() << std::dec << " robot=" << p.isRobot << " result=" << int(p.result)
        << " points=" << p.points << " k/d/s/tk=" << p.kills << "/" << p.deaths << "/" << p.suicides << "/"
        << p.teamKills << " switched=" << p.switchedTeamCount << " admin=" << p.isAdmin
        << " changer=" << p.isLevelChanger << " local=" << p.isLocalClient << " flags=" << p.flagPickups << "/"
        << p.flagDrops << "/" << p.flagReturns << "/" << p.flagScores << " crashes=" << p.asteroidCrashes
        << " changes=" << p.loadoutChanges << " teleports=" << p.teleportUses << " flight=" << p.flightTimeSeconds
        << " items=" << p.turretKills << "/" << p.forceFieldKills << "/" << p.asteroidKills << "/"
        << p.turretsEngineered << "/" << p.forceFieldsEngineered << "/" << p.teleportersEngineered
        << " distance=" << p.distanceTraveled << "\n   modules";
    for (const ModuleStats &m : p.moduleStats)
        out << " " << m.module << ":" << m.seconds;
    out << " loadouts";
    for (TNL::U32 code : p.loadoutCodes)
        out << " " << std::hex << code << std::dec;
    out << " weapons";
    for (const WeaponStats &w : p.weaponStats)
        out << " " << w.weapon << ":" << w.shots << "/" << w.hits << "/" << w.hitBy;
    out << "\n";
}

// Every field, for comparing whole records.
inline std::string dumpGameStats(const GameStats &game)
{
    // Comparing two records as one string lets a failed check show both texts, with one line per
    // team and the players below their team.
    std::ostringstream out;
    out << "game " << game.serverName << "|" << game.serverAddress << "|" << game.gameProtocolVersion << "|"
        << game.buildVersion << "|" << game.gameType << "|" << game.levelName << " official=" << game.isOfficial
        << " excluded=" << game.excludedFromStats << " players=" << game.playerCount
        << " duration=" << game.durationSeconds << " team=" << game.isTeamGame << "\n";
    for (const TeamStats &team : game.teamStats)
    {
        out << " team " << team.name << " color=" << std::hex << team.color << std::dec << " hex=" << team.hexColor
            << " score=" << team.score << " result=" << int(team.result) << "\n";
        for (const PlayerStats &player : team.playerStats)
            dumpPlayer(out, player);
    }
    return out.str();
}

// Appends fields the way the format's rules lay them out.
class StatsLayoutWriter
{
  public:
    // Keeps only a reference, so the stream must outlive the writer.
    explicit StatsLayoutWriter(TNL::BitStream &stream) : mStream(stream) {}

    void flag(bool value) { mStream.writeFlag(value); }
    void bits(TNL::U32 value, TNL::U8 count) { mStream.writeInt(value, count); }
    // The text is passed as a C string, so it ends at the first zero character.
    void text(const std::string &value) { mStream.writeString(value.c_str()); }
    void nonce(const TNL::Nonce &value) { value.write(&mStream); }

    void compressedUnsigned(TNL::U32 value)
    {
        // Zero costs a single 0 bit. Otherwise a second flag tells the width: 200 becomes 1, 1 and
        // 8 bits, while 300 becomes 1, 0 and 32 bits.
        flag(value != 0);
        if (value == 0) return;
        flag(value <= 255);
        bits(value, value <= 255 ? 8 : 32);
    }

    void compressedSigned(TNL::S32 value)
    {
        flag(value != 0);
        if (value == 0) return;
        // Zero is already handled, so -128 to -1 and 1 to 128 are exactly 256 values and fill 8
        // bits. Positive values are stored less one (128 becomes 127), negative ones plus 256
        // (-128 becomes 128, -1 becomes 255), so the two halves never meet.
        const bool small = value >= -128 && value <= 128;
        flag(small);
        if (small)
            bits(value > 0 ? TNL::U32(value - 1) : TNL::U32(value + 256), 8);
        else
            bits(TNL::U32(value), 32);
    }

    void count(TNL::U32 value)
    {
        // 255 in the first byte marks the long form and is not a count by itself: 254 is one byte,
        // 255 is 255 followed by 0, and 300 is 255 followed by 45. The largest count that fits is
        // 255 + 65535 = 65790.
        if (value < 255)
        {
            bits(value, 8);
            return;
        }
        bits(255, 8);
        bits(value - 255, 16);
    }

    // Game fields up to and including the team count.
    void game(TNL::U32 version, const GameStats &game)
    {
        flag(game.isOfficial);
        // Version 0 has fixed 16-bit fields and the player count. Later versions drop that count
        // and add the exclusion flag and the build version.
        if (version == 0)
        {
            bits(game.playerCount, 16);
            bits(game.durationSeconds, 16);
        }
        else
        {
            compressedUnsigned(game.durationSeconds);
            flag(game.excludedFromStats);
            bits(TNL::U32(game.buildVersion), 32);
        }
        flag(game.isTeamGame);
        text(game.gameType);
        text(game.levelName);
        count(TNL::U32(game.teamStats.size()));
    }

    void teamHead(const TeamStats &team)
    {
        // hexColor is not written, only the 24-bit number. The player count comes last, directly
        // before the players it announces.
        text(team.name);
        bits(TNL::U32(team.score), 32);
        bits(team.color, 24);
        count(TNL::U32(team.playerStats.size()));
    }

    void player(TNL::U32 version, const PlayerStats &p)
    {
        text(p.name);
        // The order of values in the braced lists below is their order in the stream, so
        // reordering a list changes the layout.
        if (version == 0)
        {
            bits(TNL::U32(p.points), 32);
            bits(p.kills, 16);
            bits(p.deaths, 16);
            bits(p.suicides, 16);
            bits(p.switchedTeamCount, 8);
            flag(p.isRobot);
            flag(p.isAdmin);
            flag(p.isLevelChanger);
            // Version 0 has no authentication flag, so the nonce is written for every player,
            // authenticated or not.
            nonce(p.nonce);
        }
        else
        {
            compressedSigned(p.points);
            for (TNL::U32 value : {p.kills, p.deaths, p.suicides, p.switchedTeamCount})
                compressedUnsigned(value);
            for (bool value : {p.isRobot, p.isAdmin, p.isLevelChanger, p.isLocalClient, p.isAuthenticated})
                flag(value);
            // The flag written just before tells whether a nonce follows; the two must agree or
            // all later fields shift.
            if (p.isAuthenticated) nonce(p.nonce);
            for (TNL::U32 value : {p.teamKills, p.flagPickups, p.flagDrops, p.flagReturns, p.flagScores,
                                   p.asteroidCrashes, p.loadoutChanges, p.teleportUses, p.flightTimeSeconds})
                compressedUnsigned(value);
            count(TNL::U32(p.moduleStats.size()));
            for (const ModuleStats &m : p.moduleStats)
            {
                bits(m.module, 8);
                compressedUnsigned(m.seconds);
            }
        }
        // The number of loadouts is written in every version, but the codes follow only from
        // version 2 on. Versions 0 and 1 go straight on to the weapon count.
        count(TNL::U32(p.loadoutCodes.size()));
        if (version >= 2)
            for (TNL::U32 code : p.loadoutCodes)
                compressedUnsigned(code);
        count(TNL::U32(p.weaponStats.size()));
        for (const WeaponStats &w : p.weaponStats)
        {
            bits(w.weapon, 8);
            // Version 0 has no place for hitBy, so a weapon with hitBy only, such as Bob's, is
            // written there with two zeros.
            if (version >= 1)
                for (TNL::U32 value : {w.shots, w.hits, w.hitBy})
                    compressedUnsigned(value);
            else
            {
                bits(w.shots, 16);
                bits(w.hits, 16);
            }
        }
        if (version >= 3)
            for (TNL::U32 value : {p.turretKills, p.forceFieldKills, p.asteroidKills, p.turretsEngineered,
                                   p.forceFieldsEngineered, p.teleportersEngineered, p.distanceTraveled})
                compressedUnsigned(value);
    }

    // The version byte and the whole record, without a checksum.
    void record(TNL::U32 version, const GameStats &stats)
    {
        // The version comes first because the layout of everything after it depends on it.
        bits(version, 8);
        game(version, stats);
        for (const TeamStats &team : stats.teamStats)
        {
            teamHead(team);
            for (const PlayerStats &p : team.playerStats)
                player(version, p);
        }
    }

  private:
    TNL::BitStream &mStream;
};

// The checksum by its definition, from the buffer's bits: s plus the value
// of bits [n, n + s) taken in 64-bit pieces (the 64 bits from n when s is
// 0), the high half of the sum folded onto the low half. Bits beyond
// byteCount are 0.
inline TNL::U32 referenceChecksum(const TNL::U8 *bytes, size_t byteCount, TNL::U32 s, TNL::U32 n)
{
    // Bits are numbered from the lowest bit of each byte: bit 10 is bit 2 of byte 1. The index is
    // 64 bits wide so that n plus an offset cannot wrap.
    auto bitAt = [&](TNL::U64 i) { return i / 8 < byteCount ? (bytes[i / 8] >> (i % 8)) & 1 : 0; };
    // The sum starts at s itself. For s = 8, n = 0 and a first byte of 5, the result is 8 + 5 =
    // 13.
    TNL::U64 sum = s;
    const TNL::U32 covered = s == 0 ? 64 : s;
    for (TNL::U32 piece = 0; piece < covered; piece += 64)
    {
        TNL::U64 value = 0;
        // The last piece may be short: s = 100 gives pieces of 64 and 36 bits, the second with its
        // upper bits left 0.
        for (TNL::U32 bit = 0; bit < 64 && piece + bit < covered; bit++)
            value |= TNL::U64(bitAt(TNL::U64(n) + piece + bit)) << bit;
        sum += value;
    }
    // Folding example: a sum of 0x100000002 gives 2 + 1 = 3. The addition is in 32 bits, so a
    // carry out of it is dropped.
    return TNL::U32(sum) + TNL::U32(sum >> 32);
}

} // namespace Vyn
