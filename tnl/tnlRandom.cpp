#include "tnl/tnlRandom.h"

#include "tnl/tnlAssert.h"
#include "tnl/tnlLog.h"

#include <tomcrypt.h>

#include <cerrno>
#include <sys/random.h>

namespace TNL
{
namespace Random
{

namespace
{

constexpr F64 MaxU32AsReal = 4294967295.0;

prng_state gGenerator;
bool gInitialised = false;
U32 gEntropySinceReady = 0;

// Fills the buffer from the kernel's generator; false when it cannot.
bool readSystemEntropy(U8 *destination, U32 count)
{
    U32 filled = 0;
    while (filled < count)
    {
        ssize_t got = getrandom(destination + filled, count - filled, 0);
        if (got < 0)
        {
            if (errno == EINTR) continue;
            return false;
        }
        filled += U32(got);
    }
    return true;
}

void initialise()
{
    if (gInitialised) return;
    gInitialised = true;
    yarrow_start(&gGenerator);

    // Without this Yarrow starts from a fixed pool, and every nonce and
    // sequence number would repeat from one run to the next.
    U8 seed[SystemSeedBytes];
    if (readSystemEntropy(seed, SystemSeedBytes))
        yarrow_add_entropy(seed, SystemSeedBytes, &gGenerator);
    else
        logTyped(LogError, "Random: no entropy from the operating system (errno %d)", errno);
    yarrow_ready(&gGenerator);
    gEntropySinceReady = 0;
}

} // namespace

void read(U8 *destination, U32 count)
{
    initialise();
    if (count > 0) yarrow_read(destination, count, &gGenerator);
}

U32 readU32()
{
    U8 bytes[4];
    read(bytes, sizeof(bytes));
    return (U32(bytes[0]) << 24) | (U32(bytes[1]) << 16) | (U32(bytes[2]) << 8) | U32(bytes[3]);
}

U32 readI(U32 min, U32 max)
{
    TNLAssert(min <= max, "Random::readI - invalid range.");
    if (min == max) return min;
    U32 span = max - min + 1;
    // The full 32-bit range has 2^32 values: the modulus would be 0.
    if (span == 0) return readU32();
    return min + readU32() % span;
}

F32 readF()
{
    return F32(F64(readU32()) / MaxU32AsReal);
}

bool readB()
{
    U8 byte;
    read(&byte, 1);
    return (byte & 1) != 0;
}

void addEntropy(const U8 *bytes, U32 count)
{
    initialise();
    if (count == 0) return;
    yarrow_add_entropy(bytes, count, &gGenerator);
    gEntropySinceReady += count;
    if (gEntropySinceReady > ReseedEntropyBytes)
    {
        yarrow_ready(&gGenerator);
        gEntropySinceReady = 0;
    }
}

void *getGenerator()
{
    initialise();
    return &gGenerator;
}

int getGeneratorIndex()
{
    initialise();
    // Registering twice returns the existing slot.
    static const int index = register_prng(&yarrow_desc);
    return index;
}

} // namespace Random
} // namespace TNL
