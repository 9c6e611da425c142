#include "window/KeyboardMap.h"

#include <cstdio>
#include <memory>
#include <vector>

#include <X11/Xlib.h>

namespace windowtest {

namespace {

// X's keysym of a character: Latin-1 keeps its code, the rest of Unicode is offset.
KeySym keysymOf(char32_t character)
{
    return character < 0x100 ? KeySym(character) : KeySym(0x01000000 | character);
}

// Binds the keysym to a key that has no symbols yet; false when none is left.
bool bindToSpareKey(Display *display, KeySym keysym)
{
    int first = 0;
    int last = 0;
    XDisplayKeycodes(display, &first, &last);
    int perKey = 0;
    const std::unique_ptr<KeySym, int (*)(void *)> map(XGetKeyboardMapping(display, KeyCode(first), last - first + 1, &perKey),
                                                       XFree);
    if (!map)
        return false;
    for (int code = last; code >= first; --code) {
        const KeySym *symbols = map.get() + (code - first) * perKey;
        bool spare = true;
        for (int column = 0; column < perKey && spare; ++column)
            spare = symbols[column] == NoSymbol;
        if (!spare)
            continue;
        // The same symbol on every level, so that no modifier changes what the key gives.
        std::vector<KeySym> bound(perKey, keysym);
        XChangeKeyboardMapping(display, code, perKey, bound.data(), 1);
        return true;
    }
    return false;
}

} // namespace

std::optional<QStringList> KeyboardMap::keysFor(const QString &text)
{
    const std::unique_ptr<Display, int (*)(Display *)> display(XOpenDisplay(nullptr), XCloseDisplay);
    if (!display) {
        std::fprintf(stderr, "KeyboardMap: cannot open the X display\n");
        return std::nullopt;
    }
    QStringList names;
    for (const char32_t character : text.toUcs4()) {
        const KeySym keysym = keysymOf(character);
        if (XKeysymToKeycode(display.get(), keysym) == 0 && !bindToSpareKey(display.get(), keysym)) {
            std::fprintf(stderr, "KeyboardMap: no spare key left for U+%04X\n", unsigned(character));
            return std::nullopt;
        }
        const char *name = XKeysymToString(keysym);
        if (!name) {
            std::fprintf(stderr, "KeyboardMap: no keysym name for U+%04X\n", unsigned(character));
            return std::nullopt;
        }
        names.append(QString::fromLatin1(name));
    }
    // Every binding has reached the server before the caller presses a key.
    XSync(display.get(), False);
    return names;
}

} // namespace windowtest
