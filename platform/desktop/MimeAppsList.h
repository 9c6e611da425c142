#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace platform {

// The user's choice of default applications, kept in $XDG_CONFIG_HOME/mimeapps.list under
// [Default Applications], where the desktop (gio, xdg-open) looks for the program that opens an
// address of a scheme ("x-scheme-handler/<scheme>").
class MimeAppsList
{
public:
    // The largest file read: such files hold a few kilobytes of associations.
    static constexpr qint64 kMaximumBytes = 1024 * 1024;

    static QString path();
    // The file's bytes with the entry as the one default of each type. Other programs own the
    // rest of the file, which is kept byte for byte whatever its encoding or line ends; a
    // missing section is added at the end.
    static QByteArray withDefaults(const QByteArray &text, const QStringList &mimeTypes, const QString &desktopId);
    // Makes the entry (e.g. "Zanq_p.desktop") the default of each type in the user's file, written
    // atomically (through a link to the file it names), keeping the file's mode, and only when it
    // changes. A file that is no regular file of at most kMaximumBytes is left as it is. False,
    // with a log line, when the file cannot be read or written.
    static bool setDefaults(const QStringList &mimeTypes, const QString &desktopId);
};

} // namespace platform
