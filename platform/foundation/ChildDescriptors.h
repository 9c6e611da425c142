#pragma once

namespace platform {

// For a child process between fork and exec, so only async-signal-safe calls: every descriptor
// past the standard three is closed at exec, whatever flags the program (or a library in it: the
// web engine, the keychain) opened it with. A helper that must keep one moves it into the
// standard three first.
void closeInheritedDescriptors();

} // namespace platform
