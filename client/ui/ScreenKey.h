// The key by which the screen manager knows a screen class: the address of
// a static object that each class owns, made on first use. A class need
// only be declared to have its key, so the manager can ask for screens of
// layers above it (the play screen, the editor) without their headers.
#pragma once

namespace Vyn
{

struct ScreenKey
{
    // Never read; a mutable member keeps every key a distinct object.
    int unused = 0;
};

template <class ScreenClass> ScreenKey &screenKeyOf()
{
    static ScreenKey key;
    return key;
}

} // namespace Vyn
