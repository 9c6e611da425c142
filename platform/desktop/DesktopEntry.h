#pragma once

#include <QString>
#include <QStringList>

namespace platform {

// The program's entry in the user's applications folder (<XDG data home>/applications/<id>.desktop),
// through which the desktop starts the program, or hands the address to the running one, for an
// address of one of the program's own schemes.
//
// The entry starts this very executable (or the program given) with the container and the
// configuration file of this run ($ZANQ_HOME, $ZANQ_CONFIG), so that a started copy finds the
// running one. It is made the default handler of its schemes in the user's mimeapps.list.
class DesktopEntry
{
public:
    enum class Result { Written, Unchanged, Failed };

    // The largest entry read back: an entry holds a few lines, the longest of them a command line.
    static constexpr qint64 kMaximumBytes = 64 * 1024;

    // Writes the entry when it is missing or differs from what it should say, and makes it the
    // default of its schemes; a failure of either is logged and answered Failed. Whatever stands
    // in the entry's place and is no regular file of at most kMaximumBytes is left as it is.
    // `program` is the executable and its leading arguments; empty: this executable.
    static Result install(const QString &id, const QString &name, const QStringList &schemes,
                          const QStringList &program = {});

    static QString path(const QString &id);
    static QString contents(const QString &name, const QStringList &schemes, const QStringList &program = {});
    // "x-scheme-handler/<scheme>" of each scheme that is one (others are left out with a log line).
    static QStringList mimeTypes(const QStringList &schemes);
    // One argument of the entry's command line, quoted as desktop entries require.
    static QString quotedArgument(const QString &argument);
};

} // namespace platform
