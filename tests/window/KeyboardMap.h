#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace windowtest {

// The X server's keyboard map, as the real-window test types through it. A person's keyboard
// layout has a key for every character they type; the test's map has none for Chinese. Such a
// character gets a spare key of its own, bound once and kept for the rest of the run, before any
// key is pressed: the program reads the map anew whenever it changes, and a key bound, pressed
// and unbound again in quick turns (xdotool's trick) is read with whatever the map holds by the
// time the program looks, so the character arrives as another one or as nothing.
class KeyboardMap
{
public:
    // The keysym names to press for the text, in order, after binding what the map lacks;
    // nothing when the server cannot be reached or has no spare key left.
    static std::optional<QStringList> keysFor(const QString &text);
};

} // namespace windowtest
