/*
 * Codes a game statistics record to and from a bit stream. Writing goes top down: version, game,
 * teams, players with their lists, then a checksum over bits already written. Reading takes the
 * same walk through a StatsReader, which carries the stream, the record's version and one budget
 * of list entries. The format has no field tags, so the writers and the version 3 path of the
 * readers must handle the same fields in the same order and widths. Read errors stay in the stream
 * and are checked at lists and at the end, not after each value.
 */
#include "stats/GameStatsStream.h"

#include <algorithm>

namespace Vyn
{

using TNL::BitStream;
using TNL::U64;

namespace
{
constexpr U32 SmallUnsignedMax = 255;
constexpr S32 SmallSignedMin = -128;
// Reaches 128 rather than 127: 0 has its own flag, which leaves one more of the 256 short codes
// for positive values.
constexpr S32 SmallSignedMax = 128;
constexpr U32 SmallSignedWrap = 256;
// Short codes from here up stand for negative values: 127 reads as 128, but 128 reads as 128 - 256
// = -128.
constexpr U32 SmallSignedNegativeStart = 128;
constexpr U32 ChecksumWordBits = 64;
constexpr U32 HalfWordBits = 32;

// ---- Reading with a budget ----

// Every list entry the reader makes, read or defaulted, costs one unit of a
// budget of the stream's size in bits: a count from the network can only
// make as many entries as the data could hold, so memory grows with the
// data, not with what a peer claims.
struct StatsReader
{
    BitStream &stream;
    U32 version;
    // Shared by the nested lists of one record, so teams, players and their entries all draw on
    // the same sum.
    U64 budget;

    bool ok() const { return stream.isValid(); }

    // count entries, read in order until the first stream error; after an
    // error the list is filled up to the count with defaults (as far as the
    // budget goes).
    template <class Entry, class ReadEntry> void readList(std::vector<Entry> &list, ReadEntry readEntry)
    {
        list.clear();
        const U32 count = readStatsListCount(stream);
        // A count that could not be read leaves the list empty.
        if (!ok()) return;
        // take() stands last because it spends a unit: neither a full list nor a failed stream may
        // cost one.
        while (list.size() < count && ok() && take())
        {
            list.emplace_back();
            // An entry whose read fails stays in the list, partly filled; ok() then ends the loop.
            readEntry(list.back());
        }
        while (list.size() < count && take())
            list.emplace_back();
        // Only a spent budget leaves the list short. The error makes readVersionedGameStats reject
        // the record even when no read has failed: loadout entries before version 2 take no bits,
        // so a count of 65790 in a stream of 8000 bits is stopped here, after at most 8000
        // entries.
        if (list.size() < count) stream.setError();
    }

    bool take()
    {
        if (budget == 0) return false;
        budget--;
        return true;
    }
};

void writeString(BitStream &stream, const std::string &text)
{
    // Passed as a C string, so a text with a null byte inside ends there.
    stream.writeString(text.c_str());
}

std::string readText(BitStream &stream)
{
    char text[TNL::StringBufferSize];
    stream.readString(text);
    return text;
}

template <class Entry, class WriteEntry>
void writeList(BitStream &stream, const std::vector<Entry> &list, WriteEntry writeEntry)
{
    // The capped count drives the loop too: a longer list loses its tail, but the entries still
    // match the count the reader will see.
    const U32 count = U32(std::min<size_t>(list.size(), MaxStatsListCount));
    writeStatsListCount(stream, count);
    for (U32 i = 0; i < count; i++)
        writeEntry(list[i]);
}

// The bits of [position, position + count) that lie before limit; 0 beyond.
U64 readBitsBefore(BitStream &stream, U64 position, U32 count, U64 limit)
{
    // Also keeps limit - position from wrapping around below.
    if (position >= limit) return 0;
    // With position 1064, count 64 and limit 1100 only 36 bits are read; the missing high bits
    // count as 0.
    const U32 available = U32(std::min<U64>(count, limit - position));
    stream.setBitPosition(U32(position));
    return stream.readInt64(U8(available));
}

// Adds up the bits from absolute position bitCount to startBit + bitCount, in pieces of 64. For
// startBit 100 and bitCount 1000 that is one full piece at 1000 and a tail of 36 bits at 1064,
// ending at 1100. The caller's limit lets the writer stop at the record's end, where the buffer
// holds nothing of its own yet.
U32 checksumBefore(BitStream &stream, U32 startBit, U32 bitCount, U64 limit)
{
    const U32 savedPosition = stream.getBitPosition();
    // Remembered so that only an error raised by the summing itself is cleared; one from earlier
    // reads must survive, or a broken record could pass as valid.
    const bool hadError = !stream.isValid();
    limit = std::min<U64>(limit, stream.getMaxReadBitPosition());

    U64 sum = startBit;
    U64 position = bitCount; // an absolute position: the sum ends where the record does
    const U64 end = U64(startBit) + bitCount;
    // Strictly less, so the last piece is left to the tail even when it is a full 64 bits, as with
    // startBit 64.
    while (position + ChecksumWordBits < end)
    {
        sum += readBitsBefore(stream, position, ChecksumWordBits, limit);
        position += ChecksumWordBits;
    }
    // Gives 1 to 64, not 0 to 63: 100 yields 99 % 64 + 1 = 36, and 128 yields 64.
    const U32 tailBits = startBit == 0 ? ChecksumWordBits : (startBit - 1) % ChecksumWordBits + 1;
    sum += readBitsBefore(stream, position, tailBits, limit);

    stream.setBitPosition(savedPosition);
    if (!hadError) stream.clearError();
    // The 32-bit addition wraps: a sum of 0x100000005 folds to 5 + 1 = 6.
    return U32(sum) + U32(sum >> HalfWordBits);
}

// ---- Writing version 3 ----

void writeWeapon(BitStream &stream, const WeaponStats &weapon)
{
    stream.writeInt(weapon.weapon, StatsEntryTypeBits);
    writeUnsignedCompressed(stream, weapon.shots);
    writeUnsignedCompressed(stream, weapon.hits);
    writeUnsignedCompressed(stream, weapon.hitBy);
}

void writeModule(BitStream &stream, const ModuleStats &module)
{
    stream.writeInt(module.module, StatsEntryTypeBits);
    writeUnsignedCompressed(stream, module.seconds);
}

// The order in the braces is the order in the stream; readCompressedAll must be given the same
// fields in the same order.
void writeCompressedAll(BitStream &stream, std::initializer_list<U32> values)
{
    for (U32 value : values)
        writeUnsignedCompressed(stream, value);
}

void writePlayer(BitStream &stream, const PlayerStats &player)
{
    writeString(stream, player.name);
    writeSignedCompressed(stream, player.points);
    writeCompressedAll(stream, {player.kills, player.deaths, player.suicides, player.switchedTeamCount});
    stream.writeFlag(player.isRobot);
    stream.writeFlag(player.isAdmin);
    stream.writeFlag(player.isLevelChanger);
    stream.writeFlag(player.isLocalClient);
    // writeFlag returns the flag it wrote, so the nonce follows only for authenticated players,
    // just as readPlayerV1 expects it.
    if (stream.writeFlag(player.isAuthenticated)) player.nonce.write(&stream);
    writeCompressedAll(stream, {player.teamKills, player.flagPickups, player.flagDrops, player.flagReturns,
                                player.flagScores, player.asteroidCrashes, player.loadoutChanges,
                                player.teleportUses, player.flightTimeSeconds});
    writeList(stream, player.moduleStats, [&](const ModuleStats &module) { writeModule(stream, module); });
    writeList(stream, player.loadoutCodes, [&](U32 code) { writeUnsignedCompressed(stream, code); });
    writeList(stream, player.weaponStats, [&](const WeaponStats &weapon) { writeWeapon(stream, weapon); });
    writeCompressedAll(stream, {player.turretKills, player.forceFieldKills, player.asteroidKills,
                                player.turretsEngineered, player.forceFieldsEngineered,
                                player.teleportersEngineered, player.distanceTraveled});
}

// The hex colour is not sent: readTeam derives it from the 24-bit colour.
void writeTeam(BitStream &stream, const TeamStats &team)
{
    writeString(stream, team.name);
    stream.writeSignedInt(team.score, TNL::MaxIntBitCount);
    stream.writeInt(team.color, StatsColorBits);
    writeList(stream, team.playerStats, [&](const PlayerStats &player) { writePlayer(stream, player); });
}

// The player count is not sent; readGame counts the players it has read.
void writeGame(BitStream &stream, const GameStats &game)
{
    stream.writeFlag(game.isOfficial);
    writeUnsignedCompressed(stream, game.durationSeconds);
    stream.writeFlag(game.excludedFromStats);
    stream.writeSignedInt(game.buildVersion, TNL::MaxIntBitCount);
    stream.writeFlag(game.isTeamGame);
    writeString(stream, game.gameType);
    writeString(stream, game.levelName);
    writeList(stream, game.teamStats, [&](const TeamStats &team) { writeTeam(stream, team); });
}

// ---- Reading versions 0 to 3 ----

void readCompressedAll(BitStream &stream, std::initializer_list<U32 *> fields)
{
    for (U32 *field : fields)
        *field = readUnsignedCompressed(stream);
}

void readWeapon(StatsReader &reader, WeaponStats &weapon)
{
    BitStream &stream = reader.stream;
    weapon.weapon = stream.readInt(StatsEntryTypeBits);
    if (reader.version >= 1)
        readCompressedAll(stream, {&weapon.shots, &weapon.hits, &weapon.hitBy});
    else
    {
        // Version 0 has fixed 16-bit counts and no hitBy, which keeps its default.
        weapon.shots = stream.readInt(StatsV0CountBits);
        weapon.hits = stream.readInt(StatsV0CountBits);
    }
}

// Version 0 stores the nonce for every player and has no flag for authentication, so
// isAuthenticated and the other fields it lacks keep their defaults.
void readPlayerV0(BitStream &stream, PlayerStats &player)
{
    player.points = stream.readSignedInt(TNL::MaxIntBitCount);
    player.kills = stream.readInt(StatsV0CountBits);
    player.deaths = stream.readInt(StatsV0CountBits);
    player.suicides = stream.readInt(StatsV0CountBits);
    player.switchedTeamCount = stream.readInt(StatsV0TeamSwitchBits);
    player.isRobot = stream.readFlag();
    player.isAdmin = stream.readFlag();
    player.isLevelChanger = stream.readFlag();
    player.nonce.read(&stream);
}

// The part that versions 1 to 3 share. What later versions changed or added comes after it, in
// readPlayer.
void readPlayerV1(StatsReader &reader, PlayerStats &player)
{
    BitStream &stream = reader.stream;
    player.points = readSignedCompressed(stream);
    readCompressedAll(stream, {&player.kills, &player.deaths, &player.suicides, &player.switchedTeamCount});
    player.isRobot = stream.readFlag();
    player.isAdmin = stream.readFlag();
    player.isLevelChanger = stream.readFlag();
    player.isLocalClient = stream.readFlag();
    player.isAuthenticated = stream.readFlag();
    if (player.isAuthenticated) player.nonce.read(&stream);
    readCompressedAll(stream, {&player.teamKills, &player.flagPickups, &player.flagDrops, &player.flagReturns,
                               &player.flagScores, &player.asteroidCrashes, &player.loadoutChanges,
                               &player.teleportUses, &player.flightTimeSeconds});
    reader.readList(player.moduleStats,
                    [&](ModuleStats &module)
                    {
                        module.module = stream.readInt(StatsEntryTypeBits);
                        module.seconds = readUnsignedCompressed(stream);
                    });
}

// Picks the layout by version, then reads the loadouts and weapons that all versions have, in this
// order. The counters of version 3 close the player, so an older record simply ends before them
// and leaves them at their defaults.
void readPlayer(StatsReader &reader, PlayerStats &player)
{
    BitStream &stream = reader.stream;
    player.name = readText(stream);
    if (reader.version == 0)
        readPlayerV0(stream, player);
    else
        readPlayerV1(reader, player);

    // Before version 2 only the number of loadouts travelled.
    reader.readList(player.loadoutCodes,
                    [&](U32 &code) { code = reader.version >= 2 ? readUnsignedCompressed(stream) : 0; });
    reader.readList(player.weaponStats, [&](WeaponStats &weapon) { readWeapon(reader, weapon); });
    if (reader.version >= 3)
        readCompressedAll(stream, {&player.turretKills, &player.forceFieldKills, &player.asteroidKills,
                                   &player.turretsEngineered, &player.forceFieldsEngineered,
                                   &player.teleportersEngineered, &player.distanceTraveled});
}

void readTeam(StatsReader &reader, TeamStats &team)
{
    BitStream &stream = reader.stream;
    team.name = readText(stream);
    team.score = stream.readSignedInt(TNL::MaxIntBitCount);
    team.color = stream.readInt(StatsColorBits);
    team.hexColor = statsHexColor(team.color);
    reader.readList(team.playerStats, [&](PlayerStats &player) { readPlayer(reader, player); });
}

void readGame(StatsReader &reader, GameStats &game)
{
    BitStream &stream = reader.stream;
    game.isOfficial = stream.readFlag();
    if (reader.version == 0)
    {
        // Read only to move the stream on to the duration.
        stream.readInt(StatsV0CountBits); // the player count: recounted below
        game.durationSeconds = stream.readInt(StatsV0CountBits);
    }
    else
    {
        game.durationSeconds = readUnsignedCompressed(stream);
        game.excludedFromStats = stream.readFlag();
        game.buildVersion = stream.readSignedInt(TNL::MaxIntBitCount);
    }
    game.isTeamGame = stream.readFlag();
    game.gameType = readText(stream);
    game.levelName = readText(stream);
    reader.readList(game.teamStats, [&](TeamStats &team) { readTeam(reader, team); });

    // Counts list entries, so players filled in with defaults after a read error are included;
    // such a record ends up invalid anyway.
    game.playerCount = 0;
    for (const TeamStats &team : game.teamStats)
        game.playerCount += U32(team.playerStats.size());
}
} // namespace

void writeSignedCompressed(BitStream &stream, S32 value)
{
    // Zero costs this single bit.
    if (!stream.writeFlag(value != 0)) return;
    // 5 goes out as 4 and -3 as 253, each after two set flags; 200 is outside the short range and
    // takes a clear second flag and 32 bits.
    if (stream.writeFlag(value >= SmallSignedMin && value <= SmallSignedMax))
        stream.writeInt(value > 0 ? U32(value - 1) : U32(value + S32(SmallSignedWrap)), StatsSmallBits);
    else
        stream.writeSignedInt(value, TNL::MaxIntBitCount);
}

S32 readSignedCompressed(BitStream &stream)
{
    if (!stream.readFlag()) return 0;
    if (!stream.readFlag()) return stream.readSignedInt(TNL::MaxIntBitCount);
    const U32 small = stream.readInt(StatsSmallBits);
    // Undoes the shift of the writer: 4 gives 5, 253 gives 253 - 256 = -3.
    return small < SmallSignedNegativeStart ? S32(small) + 1 : S32(small) - S32(SmallSignedWrap);
}

void writeUnsignedCompressed(BitStream &stream, U32 value)
{
    if (!stream.writeFlag(value != 0)) return;
    // The inner writeFlag is an argument, so it runs before writeInt and its bit lands ahead of
    // the value. 255 takes 10 bits in all, 256 takes 34.
    stream.writeInt(value, stream.writeFlag(value <= SmallUnsignedMax) ? StatsSmallBits : TNL::MaxIntBitCount);
}

U32 readUnsignedCompressed(BitStream &stream)
{
    if (!stream.readFlag()) return 0;
    // The size flag is read first, as an argument, and sets the width of the value after it.
    return stream.readInt(stream.readFlag() ? StatsSmallBits : TNL::MaxIntBitCount);
}

void writeStatsListCount(BitStream &stream, U32 count)
{
    count = std::min(count, MaxStatsListCount);
    // 254 fits the single byte; 255 goes out as 255 and 0, and 300 as 255 and 45.
    if (count < StatsListEscape)
    {
        stream.writeInt(count, StatsListCountBits);
        return;
    }
    stream.writeInt(StatsListEscape, StatsListCountBits);
    stream.writeInt(count - StatsListEscape, StatsListExtraBits);
}

U32 readStatsListCount(BitStream &stream)
{
    const U32 count = stream.readInt(StatsListCountBits);
    return count < StatsListEscape ? count : count + stream.readInt(StatsListExtraBits);
}

U32 computeStatsChecksum(BitStream &stream, U32 startBit, U32 bitCount)
{
    return checksumBefore(stream, startBit, bitCount, stream.getMaxReadBitPosition());
}

void writeVersionedGameStats(BitStream &stream, const VersionedGameStats &stats)
{
    // Taken before the version is written, as the checksum counts the record from its version
    // byte.
    const U32 start = stream.getBitPosition();
    stream.writeInt(CurrentStatsVersion, StatsVersionBits);
    writeGame(stream, stats.gameStats);
    const U32 end = stream.getBitPosition();
    // Nothing is written past the record yet: bits there count as 0, never
    // as whatever the buffer held before.
    stream.writeInt(checksumBefore(stream, start, end - start, end), StatsChecksumBits);
}

void readVersionedGameStats(BitStream &stream, VersionedGameStats &stats)
{
    const U32 start = stream.getBitPosition();
    stats.version = U8(stream.readInt(StatsVersionBits));
    // Set early, so that each return below leaves the record invalid unless it says otherwise.
    stats.valid = false;
    stats.gameStats = GameStats();
    // The layout of a higher version is unknown, so nothing after the version number is read and
    // the record stays empty.
    if (!stream.isValid() || stats.version > CurrentStatsVersion) return;

    // The budget is the stream's readable size in bits.
    StatsReader reader{stream, stats.version, stream.getMaxReadBitPosition()};
    readGame(reader, stats.gameStats);
    if (!stream.isValid() || stats.gameStats.teamStats.empty()) return;
    if (stats.version == 0)
    {
        stats.valid = true; // no checksum before version 1
        return;
    }

    // Must come before the sent checksum is read: the current position marks the record's end, and
    // the summing puts the stream back there.
    const U32 expected = computeStatsChecksum(stream, start, stream.getBitPosition() - start);
    const U32 sent = stream.readInt(StatsChecksumBits);
    // Checks the stream again, since the checksum itself may be cut off.
    stats.valid = stream.isValid() && sent == expected;
}

} // namespace Vyn
