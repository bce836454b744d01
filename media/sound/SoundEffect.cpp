/*
 * Stores what a caller asked to play; the sound system assigns the source, priority and voice
 * samples later.
 */
#include "media/sound/SoundEffect.h"

namespace Vyn
{

SoundEffect::SoundEffect(U32 id, const SFXProfile *profile, F32 gain, const Point &position,
                         const Point &velocity)
    : mId(id), mProfile(profile), mGain(gain), mPosition(position), mVelocity(velocity)
{
}

SoundEffect::~SoundEffect() = default;

} // namespace Vyn
