/*
 * Builds and installs the desktop entry's text. commandLine gathers an env prefix and the
 * executable, quotedArgument quotes each piece, mimeTypes turns schemes into handler types, and
 * contents assembles the key lines. install first names the entry in the user's defaults, then
 * reads any file already in its place up to kMaximumBytes. It writes atomically only when the text
 * differs, then refreshes the folder's cache when the tool for it exists.
 */
#include "platform/desktop/DesktopEntry.h"

#include "platform/foundation/AppContainer.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RegularFile.h"
#include "platform/desktop/MimeAppsList.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

namespace platform {

namespace {

void entryLog(const QString &line)
{
    Log::write(QStringLiteral("DesktopEntry: ") + line);
}

// Values of the entry are single lines.
QString oneLine(const QString &text)
{
    QString value = text;
    // Backslashes are doubled first so that the escapes added next are not doubled again: a name
    // "a", newline, "b" becomes the two characters "\n" between a and b.
    value.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    value.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    value.replace(QLatin1Char('\r'), QStringLiteral("\\r"));
    value.replace(QLatin1Char('\t'), QStringLiteral("\\t"));
    return value;
}

QStringList commandLine(const QStringList &program)
{
    QStringList arguments;
    QStringList environment;
    // Empty or unset variables are left out. Set ones are made absolute, so ZANQ_HOME=home run
    // from /w becomes ZANQ_HOME=/w/home and does not depend on the started copy's working folder.
    for (const char *name : {"ZANQ_HOME", "ZANQ_CONFIG"}) {
        const QString value = qEnvironmentVariable(name);
        if (!value.isEmpty())
            environment << QString::fromLatin1(name) + QLatin1Char('=') + QFileInfo(value).absoluteFilePath();
    }
    // With a variable set, the line reads env ZANQ_HOME=/w/home /path/to/executable; with none,
    // just the executable.
    if (!environment.isEmpty())
        arguments << QStringLiteral("env") << environment;
    if (program.isEmpty())
        arguments << QCoreApplication::applicationFilePath();
    else
        arguments << program;
    return arguments;
}

} // namespace

QString DesktopEntry::path(const QString &id)
{
    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // An empty answer means there is no writable data folder, which install reports as Failed.
    return dataHome.isEmpty() ? QString() : dataHome + QStringLiteral("/applications/") + id + QStringLiteral(".desktop");
}

QString DesktopEntry::quotedArgument(const QString &argument)
{
    static const QRegularExpression reserved(QStringLiteral("[\\s\"'\\\\><~|&;$*?#()`]"));
    QString quoted = argument;
    // Percent signs are doubled even in unquoted arguments, since the Exec line treats a single %
    // as the start of a field code.
    quoted.replace(QLatin1Char('%'), QStringLiteral("%%"));
    // Only a non-empty argument with none of the reserved characters stays bare; an empty argument
    // becomes a pair of double quotes.
    if (!reserved.match(argument).hasMatch() && !argument.isEmpty())
        return quoted;
    static const QRegularExpression escaped(QStringLiteral("([\"`$\\\\])"));
    quoted.replace(escaped, QStringLiteral("\\\\1"));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QStringList DesktopEntry::mimeTypes(const QStringList &schemes)
{
    static const QRegularExpression schemeForm(QStringLiteral("^[a-z][a-z0-9+.-]*$"));
    QStringList types;
    for (const QString &scheme : schemes) {
        // Checked in lower case: "Zanq" gives x-scheme-handler/zanq, while "1x" (no leading
        // letter) is logged and dropped.
        if (schemeForm.match(scheme.toLower()).hasMatch())
            types << QStringLiteral("x-scheme-handler/") + scheme.toLower();
        else
            entryLog(QStringLiteral("left out the scheme \"%1\", which is no address scheme").arg(scheme));
    }
    return types;
}

QString DesktopEntry::contents(const QString &name, const QStringList &schemes, const QStringList &program)
{
    QStringList exec;
    for (const QString &argument : commandLine(program))
        exec << quotedArgument(argument);
    QString mimeTypes;
    for (const QString &type : DesktopEntry::mimeTypes(schemes))
        mimeTypes += type + QLatin1Char(';');
    // %u after the command is where the desktop puts the address; each MIME type ends in ';', and
    // no schemes leaves MimeType empty.
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=%1\n"
                          "Exec=%2 %u\n"
                          "Terminal=false\n"
                          "StartupNotify=true\n"
                          "MimeType=%3\n")
        .arg(oneLine(name), oneLine(exec.join(QLatin1Char(' '))), mimeTypes);
}

DesktopEntry::Result DesktopEntry::install(const QString &id, const QString &name, const QStringList &schemes,
                                           const QStringList &program)
{
    const QString file = path(id);
    if (file.isEmpty()) {
        entryLog(QStringLiteral("no data folder for the applications entry"));
        return Result::Failed;
    }
    // Writing the entry does not make it the desktop's choice for its schemes; the user's
    // defaults do, so they name it too (kept when they already do).
    const bool isDefault = MimeAppsList::setDefaults(mimeTypes(schemes), id + QStringLiteral(".desktop"));
    const QByteArray wanted = contents(name, schemes, program).toUtf8();
    // Whatever stands in the entry's place and is no regular file of an entry's size is left
    // alone: a named pipe or a device would hold the program.
    QByteArray current;
    QString why;
    // A missing file leaves current empty, which never equals the non-empty wanted text; anything
    // unreadable, irregular or too large ends here without a write.
    if (QFileInfo::exists(file) && !RegularFile::readAll(file, kMaximumBytes, &current, &why)) {
        entryLog(QStringLiteral("left %1 as it is, it cannot be read (%2)").arg(file, why));
        return Result::Failed;
    }
    if (current == wanted)
        return isDefault ? Result::Unchanged : Result::Failed;

    const QString folder = QFileInfo(file).absolutePath();
    if (!AppContainer::writeFileAtomically(file, wanted)) {
        entryLog(QStringLiteral("could not write %1").arg(file));
        return Result::Failed;
    }
    entryLog(QStringLiteral("wrote %1").arg(file));
    // A written entry whose defaults could not be set still answers Failed and skips the cache
    // refresh.
    if (!isDefault)
        return Result::Failed;
    // Desktops find scheme handlers through the folder's cache, where the tool that makes it exists.
    const QString updater = QStandardPaths::findExecutable(QStringLiteral("update-desktop-database"));
    if (!updater.isEmpty())
        QProcess::startDetached(updater, {folder});
    return Result::Written;
}

} // namespace platform
