/*
 * Makes a desktop entry the default application of some MIME types in the user's mimeapps.list
 * while keeping every other byte. withDefaults splits the text into lines that keep their own
 * ends, finds the first [Default Applications] section or appends one, rewrites each line whose
 * key is a requested type and inserts the missing types after the section's last non-blank line,
 * then joins the lines back. setDefaults resolves a link to the file, reads it with a size cap,
 * keeps its permission bits and writes it atomically, and only when withDefaults changed
 * something.
 */
#include "platform/desktop/MimeAppsList.h"

#include "platform/foundation/AppContainer.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RegularFile.h"

#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <sys/stat.h>

namespace platform {

namespace {

// Matched against trimmed lines, so a header with surrounding spaces still counts.
const QByteArray kSection = QByteArrayLiteral("[Default Applications]");

// The file's lines, each with its own end ("\n", "\r\n", or none on an unterminated last line).
QList<QByteArray> linesOf(const QByteArray &text)
{
    QList<QByteArray> lines;
    // The pieces join back to exactly the input: "a\r\nb" gives "a\r\n" and "b".
    for (qsizetype start = 0; start < text.size();) {
        const qsizetype newline = text.indexOf('\n', start);
        const qsizetype end = newline < 0 ? text.size() : newline + 1;
        lines << text.mid(start, end - start);
        start = end;
    }
    return lines;
}

QByteArray lineEndOf(const QByteArray &line)
{
    if (line.endsWith("\r\n"))
        return QByteArrayLiteral("\r\n");
    return line.endsWith('\n') ? QByteArrayLiteral("\n") : QByteArray();
}

bool isSectionHeader(const QByteArray &line)
{
    // Any line starting with '[' after trimming ends the section, whatever it names.
    return line.trimmed().startsWith('[');
}

QByteArray keyOf(const QByteArray &line)
{
    const QByteArray trimmed = line.trimmed();
    const qsizetype equals = trimmed.indexOf('=');
    // Comment lines and lines without '=' have no key; "  x-scheme-handler/https = a.desktop;"
    // gives the key "x-scheme-handler/https".
    return equals < 0 || trimmed.startsWith('#') ? QByteArray() : trimmed.left(equals).trimmed();
}

} // namespace

QString MimeAppsList::path()
{
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return config.isEmpty() ? QString() : config + QStringLiteral("/mimeapps.list");
}

QByteArray MimeAppsList::withDefaults(const QByteArray &text, const QStringList &mimeTypes, const QString &desktopId)
{
    QList<QByteArray> lines = linesOf(text);
    // Lines of ours end as the file's first line does.
    const QByteArray firstEnd = lines.isEmpty() ? QByteArray() : lineEndOf(lines.constFirst());
    // An empty file or an unterminated first line falls back to "\n".
    const QByteArray newline = firstEnd.isEmpty() ? QByteArrayLiteral("\n") : firstEnd;
    auto insertLine = [&](qsizetype at, const QByteArray &line) {
        // Only an unterminated last line can come before: it gets an end now that one follows.
        if (at > 0 && lineEndOf(lines.at(at - 1)).isEmpty())
            lines[at - 1] += newline;
        lines.insert(at, line + newline);
    };
    // Type "x-scheme-handler/https" and entry "a.desktop" give
    // "x-scheme-handler/https=a.desktop;", which names this entry alone as the default.
    auto lineFor = [&desktopId](const QString &type) { return (type + QLatin1Char('=') + desktopId + QLatin1Char(';')).toUtf8(); };

    qsizetype section = -1;
    // Only the first matching header is used; a second section of the same name is left as it is.
    for (qsizetype i = 0; i < lines.size() && section < 0; ++i) {
        if (lines.at(i).trimmed() == kSection)
            section = i;
    }
    if (section < 0) {
        // A blank line separates the new section from text that does not already end with one.
        if (!lines.isEmpty() && !lines.constLast().trimmed().isEmpty())
            insertLine(lines.size(), QByteArray());
        insertLine(lines.size(), kSection);
        section = lines.size() - 1;
    }
    qsizetype end = section + 1;
    while (end < lines.size() && !isSectionHeader(lines.at(end)))
        ++end;
    // New lines go after the section's last line that is not blank.
    qsizetype insertAt = end;
    // For lines "[Default Applications]", "a=b;", "" and "[Other]", end is 3 and insertAt is 2, so
    // new entries follow "a=b;" and the blank line stays before "[Other]".
    while (insertAt > section + 1 && lines.at(insertAt - 1).trimmed().isEmpty())
        --insertAt;
    for (const QString &type : mimeTypes) {
        const QByteArray key = type.toUtf8();
        bool found = false;
        for (qsizetype i = section + 1; i < end; ++i) {
            if (keyOf(lines.at(i)) == key) {
                // Every line of the section with that key is rewritten, duplicates included, each
                // keeping its own line end.
                lines[i] = lineFor(type) + lineEndOf(lines.at(i));
                found = true;
            }
        }
        if (!found) {
            // insertAt++ keeps the new lines in the order of mimeTypes; ++end keeps the section's
            // end in step with the inserted line.
            insertLine(insertAt++, lineFor(type));
            ++end;
        }
    }
    // No separator is needed: every line already carries its end, and an unterminated last line
    // stays unterminated unless something was added after it.
    return lines.join();
}

bool MimeAppsList::setDefaults(const QStringList &mimeTypes, const QString &desktopId)
{
    const QString named = path();
    QString file = named;
    if (file.isEmpty()) {
        Log::write(QStringLiteral("MimeAppsList: no configuration folder for mimeapps.list"));
        return false;
    }
    const QFileInfo info(file);
    // The write then replaces the file the link names rather than the link; a dangling link fails
    // exists() and stays the path written to.
    if (info.isSymLink() && info.exists())
        file = info.canonicalFilePath();
    QByteArray text;
    unsigned mode = 0600; // a new file is private, like every file the program makes
    if (QFileInfo::exists(file)) {
        // Other programs own the file: whatever is no regular file of a sensible size is left alone.
        QString why;
        if (!RegularFile::readAll(file, kMaximumBytes, &text, &why)) {
            Log::write(QStringLiteral("MimeAppsList: left %1 as it is, it cannot be read (%2)").arg(named, why));
            return false;
        }
        struct stat status{};
        // stat follows links, so the mode kept is that of the file actually written.
        if (::stat(QFile::encodeName(file).constData(), &status) == 0)
            mode = status.st_mode & 07777;
    }
    const QByteArray wanted = withDefaults(text, mimeTypes, desktopId);
    // An unchanged file is not rewritten, and this still counts as success.
    if (wanted == text)
        return true;
    if (!AppContainer::writeFileAtomically(file, wanted, mode)) {
        Log::write(QStringLiteral("MimeAppsList: cannot write %1").arg(file));
        return false;
    }
    Log::write(QStringLiteral("MimeAppsList: %1 opens %2").arg(desktopId, mimeTypes.join(QStringLiteral(", "))));
    return true;
}

} // namespace platform
