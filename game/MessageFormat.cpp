#include "game/MessageFormat.h"

namespace Vyn
{

namespace
{

// The lists a format may draw from; a null list has no placeholder letter.
struct MessageArgs
{
    const TNL::Vector<TNL::StringTableEntry> *e = nullptr;
    const TNL::Vector<TNL::StringPtr> *s = nullptr;
    const TNL::Vector<TNL::S32> *i = nullptr;
};

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isPlaceholderLetter(char c, const MessageArgs &args)
{
    return (c == 'e' && args.e) || (c == 's' && args.s) || (c == 'i' && args.i);
}

// The text of entry index of the letter's list; "" beyond the list.
std::string argumentText(char letter, TNL::S32 index, const MessageArgs &args)
{
    if (letter == 'e') return index < args.e->size() ? (*args.e)[index].getString() : "";
    if (letter == 's') return index < args.s->size() ? (*args.s)[index].getString() : "";
    return index < args.i->size() ? std::to_string((*args.i)[index]) : "";
}

std::string expand(const char *format, const MessageArgs &args)
{
    std::string text;
    for (size_t at = 0; format[at] && text.size() < MaxMessageLength;)
    {
        // Each test stops at the terminator before looking further.
        if (format[at] == '%' && isPlaceholderLetter(format[at + 1], args) && isDigit(format[at + 2]))
        {
            const std::string inserted = argumentText(format[at + 1], TNL::S32(format[at + 2] - '0'), args);
            text.append(inserted, 0, MaxMessageLength - text.size());
            at += 3;
            continue;
        }
        text += format[at++];
    }
    return text;
}

} // namespace

std::string expandMessageE(const char *format, const TNL::Vector<TNL::StringTableEntry> &e)
{
    return expand(format, MessageArgs{&e, nullptr, nullptr});
}

std::string expandMessageESI(const char *format, const TNL::Vector<TNL::StringTableEntry> &e,
                             const TNL::Vector<TNL::StringPtr> &s, const TNL::Vector<TNL::S32> &i)
{
    return expand(format, MessageArgs{&e, &s, &i});
}

} // namespace Vyn
