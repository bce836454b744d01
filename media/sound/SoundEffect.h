// One effect that plays or waits for one of the sound system's sources. The
// sound system's effect list holds a reference while the effect plays or
// waits; a caller that moves or stops the effect later keeps its own
// RefPtr, a caller that only fires it drops the one it gets. Main thread only.
#pragma once

#include "core/Point.h"
#include "media/sound/SFXProfile.h"
#include "tnl/tnlByteBuffer.h"
#include "tnl/tnlObject.h"
#include "tnl/tnlTypes.h"

namespace Vyn
{

using TNL::ByteBuffer;
using TNL::RefPtr;
using TNL::S32;

class SoundEffect : public TNL::Object
{
  public:
    static constexpr S32 NoSource = -1;

    // profile: the row of id, fixed for the effect's life; null for an id
    // outside the table, which never plays.
    SoundEffect(U32 id, const SFXProfile *profile, F32 gain, const Point &position, const Point &velocity);
    ~SoundEffect() override;

    U32 getId() const { return mId; }
    const SFXProfile *getProfile() const { return mProfile; }
    F32 getGain() const { return mGain; }
    const Point &getPosition() const { return mPosition; }
    const Point &getVelocity() const { return mVelocity; }
    // The voice samples it plays (16-bit mono at 8000 Hz); null for an
    // ordinary effect.
    const RefPtr<ByteBuffer> &getVoiceData() const { return mVoiceData; }
    bool isVoice() const { return !mVoiceData.isNull(); }
    // Which of the sound system's sources it holds, or NoSource.
    S32 getSourceIndex() const { return mSourceIndex; }
    bool hasSource() const { return mSourceIndex != NoSource; }
    F32 getPriority() const { return mPriority; }

  private:
    friend class SoundSystem;

    U32 mId;
    const SFXProfile *mProfile;
    F32 mGain;
    Point mPosition;
    Point mVelocity;
    RefPtr<ByteBuffer> mVoiceData;
    S32 mSourceIndex = NoSource;
    F32 mPriority = 0; // recomputed every frame
};

} // namespace Vyn
