/*
 * Checks that a KeptCast gives the pointer a dynamic_cast would, though it keeps a result between
 * calls. One caster is fed objects with and without the Face base, nulls, and objects built one
 * after another in the same memory, where going by the address alone would give a stale answer.
 */
#include "game/objects/KeptCast.h"

#include <gtest/gtest.h>

#include <new>

using namespace Vyn;

namespace
{

struct Face
{
    virtual ~Face() = default;
    int mark = 7;
};

struct Plain : TNL::Object
{
};

// The face is the second base, so the cast moves the pointer.
struct WithFace : TNL::Object, Face
{
};

TEST(KeptCast, GivesWhatDynamicCastGivesAsTheObjectChanges)
{
    KeptCast<Face, TNL::Object> faceOf;
    WithFace first;
    WithFace second;
    Plain plain;
    EXPECT_EQ(faceOf(nullptr), nullptr);
    // The second pass starts with every object already seen once.
    for (int pass = 0; pass < 2; pass++)
    {
        EXPECT_EQ(faceOf(&first), static_cast<Face *>(&first));
        EXPECT_EQ(faceOf(&first), static_cast<Face *>(&first));
        EXPECT_EQ(faceOf(&plain), nullptr);
        EXPECT_EQ(faceOf(&second), static_cast<Face *>(&second));
        EXPECT_EQ(faceOf(nullptr), nullptr);
    }
}

TEST(KeptCast, AnObjectMadeWhereAGoneOneWasIsCastAnew)
{
    KeptCast<Face, TNL::Object> faceOf;
    constexpr size_t Size = sizeof(WithFace) > sizeof(Plain) ? sizeof(WithFace) : sizeof(Plain);
    // Large enough and aligned for both types, so each can be built at the same address.
    alignas(WithFace) alignas(Plain) unsigned char storage[Size];

    WithFace *gone = new (storage) WithFace;
    ASSERT_NE(faceOf(gone), nullptr);
    gone->~WithFace();
    // Nothing was cast since; a null must not find the gone object's result.
    EXPECT_EQ(faceOf(nullptr), nullptr);

    Plain *plain = new (storage) Plain;
    // The test only means something if the address really is reused.
    ASSERT_EQ(static_cast<void *>(plain), static_cast<void *>(gone));
    EXPECT_EQ(faceOf(plain), nullptr);
    plain->~Plain();

    WithFace *again = new (storage) WithFace;
    EXPECT_EQ(faceOf(again), static_cast<Face *>(again));
    EXPECT_EQ(faceOf(again)->mark, 7);
    again->~WithFace();
}

} // namespace
