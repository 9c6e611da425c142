#pragma once

#include <QString>

namespace platform {

// The one folder under which the program writes: $ZANQ_HOME when set, else the XDG data
// location of the application (<XDG data home>/Zanq_p, whatever the process calls itself).
// Folders are created 0700, files 0600.
class AppContainer
{
public:
    static QString home();
    // The same folder, without making it (for callers that only need to name it).
    static QString homePath();
    // Overrides the home folder (tests give every case a fresh one); empty = back to the default.
    static void setHome(const QString &path);

    // <home>/<relative>, with the folders on the way created 0700. Empty when `relative` is
    // absolute or leads out of the container.
    static QString directory(const QString &relative);
    // <home>/<relative> for a file; its parent folders are created 0700. Empty like directory().
    static QString filePath(const QString &relative);

    static QString libraryDirectory();   // Library
    static QString cachesDirectory();    // Library/Caches
    static QString preferencesDirectory(); // Library/Preferences

    // Writes data to path atomically (temporary file "<path>.tmp-XXXXXX" then rename), mode 0600
    // unless another is given (a file that another program owns keeps the mode it had).
    // A failed write leaves no temporary file behind.
    static bool writeFileAtomically(const QString &path, const QByteArray &data, unsigned mode = 0600);
    // Removes the temporary files of writes to path that were cut short (a killed process),
    // so that no stale copy of a secret outlives its removal. A write in progress in another
    // process is left alone. Anything else under such a name (a named pipe, a link, a device) is
    // removed without being opened, so that it cannot hold the start. Stores call it when they
    // first read their file.
    static void removeLeftovers(const QString &path);
    // Moves a damaged file (or whatever stands at path) aside as "<path>.corrupt-<time>",
    // kept for inspection, and logs why, so that its store can go on empty. False (also
    // logged) when it could not be moved.
    static bool setAside(const QString &path, const QString &reason);
};

} // namespace platform
