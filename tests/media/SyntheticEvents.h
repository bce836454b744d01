// SDL events built by hand, as the window system or a controller would
// send them.
#pragma once

#include <SDL.h>

#include <cstring>

namespace Vyn::TestSupport
{

// Zeroing the whole union first means that fields the helpers below leave alone, such as
// timestamps, window ids and device indices, read as 0 instead of leftover stack bytes.
inline SDL_Event makeEvent(Uint32 type)
{
    SDL_Event event;
    std::memset(&event, 0, sizeof(event));
    event.type = type;
    return event;
}

inline SDL_Event makeKey(Uint32 type, SDL_Keycode key, Uint16 mod = KMOD_NONE)
{
    SDL_Event event = makeEvent(type);
    event.key.keysym.sym = key;
    event.key.keysym.mod = mod;
    // Derived from the type so that the two cannot disagree: SDL_KEYDOWN gives SDL_PRESSED, and
    // any other type gives SDL_RELEASED.
    event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    return event;
}

inline SDL_Event makeText(const char *text)
{
    SDL_Event event = makeEvent(SDL_TEXTINPUT);
    // The copy stops one byte short of the field, whose last byte is still 0 from makeEvent, so an
    // overlong text is cut but stays terminated.
    std::strncpy(event.text.text, text, sizeof(event.text.text) - 1);
    return event;
}

inline SDL_Event makeWindowEvent(Uint8 which, Sint32 data1 = 0, Sint32 data2 = 0)
{
    SDL_Event event = makeEvent(SDL_WINDOWEVENT);
    event.window.event = which;
    event.window.data1 = data1;
    event.window.data2 = data2;
    return event;
}

inline SDL_Event makeMouseMotion(Sint32 x, Sint32 y)
{
    SDL_Event event = makeEvent(SDL_MOUSEMOTION);
    event.motion.x = x;
    event.motion.y = y;
    return event;
}

inline SDL_Event makeMouseButton(Uint32 type, Uint8 button, Sint32 x, Sint32 y)
{
    SDL_Event event = makeEvent(type);
    event.button.button = button;
    event.button.x = x;
    event.button.y = y;
    return event;
}

inline SDL_Event makeWheel(Sint32 x, Sint32 y)
{
    SDL_Event event = makeEvent(SDL_MOUSEWHEEL);
    // The direction field stays 0, which is SDL_MOUSEWHEEL_NORMAL, so a positive y means scrolling
    // away from the user.
    event.wheel.x = x;
    event.wheel.y = y;
    return event;
}

inline SDL_Event makeAxis(Uint8 axis, Sint16 value)
{
    SDL_Event event = makeEvent(SDL_JOYAXISMOTION);
    event.jaxis.axis = axis;
    event.jaxis.value = value;
    return event;
}

inline SDL_Event makeHat(Uint8 value)
{
    SDL_Event event = makeEvent(SDL_JOYHATMOTION);
    // A mask of SDL_HAT_ bits; 0 is the centred hat.
    event.jhat.value = value;
    return event;
}

inline SDL_Event makeJoyButton(Uint32 type, Uint8 button)
{
    SDL_Event event = makeEvent(type);
    event.jbutton.button = button;
    event.jbutton.state = type == SDL_JOYBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    return event;
}

} // namespace Vyn::TestSupport
