#include "platform/desktop/MimeAppsList.h"

#include "platform/foundation/AppContainer.h"
#include "platform/foundation/Log.h"

#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace platform {

namespace {

const QString kSection = QStringLiteral("[Default Applications]");

bool isSectionHeader(const QString &line)
{
    return line.trimmed().startsWith(QLatin1Char('['));
}

QString keyOf(const QString &line)
{
    const qsizetype equals = line.indexOf(QLatin1Char('='));
    return equals < 0 || line.trimmed().startsWith(QLatin1Char('#')) ? QString() : line.left(equals).trimmed();
}

} // namespace

QString MimeAppsList::path()
{
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return config.isEmpty() ? QString() : config + QStringLiteral("/mimeapps.list");
}

QString MimeAppsList::withDefaults(const QString &text, const QStringList &mimeTypes, const QString &desktopId)
{
    QStringList lines = text.split(QLatin1Char('\n'));
    const bool endsWithNewline = text.isEmpty() || text.endsWith(QLatin1Char('\n'));
    if (endsWithNewline)
        lines.removeLast();
    auto lineFor = [&desktopId](const QString &type) { return type + QLatin1Char('=') + desktopId + QLatin1Char(';'); };

    qsizetype section = -1;
    for (qsizetype i = 0; i < lines.size() && section < 0; ++i) {
        if (lines.at(i).trimmed() == kSection)
            section = i;
    }
    if (section < 0) {
        if (!lines.isEmpty() && !lines.constLast().trimmed().isEmpty())
            lines << QString();
        lines << kSection;
        section = lines.size() - 1;
    }
    qsizetype end = section + 1;
    while (end < lines.size() && !isSectionHeader(lines.at(end)))
        ++end;
    // New lines go after the section's last line that is not blank.
    qsizetype insertAt = end;
    while (insertAt > section + 1 && lines.at(insertAt - 1).trimmed().isEmpty())
        --insertAt;
    for (const QString &type : mimeTypes) {
        bool found = false;
        for (qsizetype i = section + 1; i < end; ++i) {
            if (keyOf(lines.at(i)) == type) {
                lines[i] = lineFor(type);
                found = true;
            }
        }
        if (!found) {
            lines.insert(insertAt++, lineFor(type));
            ++end;
        }
    }
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

bool MimeAppsList::setDefaults(const QStringList &mimeTypes, const QString &desktopId)
{
    QString file = path();
    if (file.isEmpty()) {
        Log::write(QStringLiteral("MimeAppsList: no configuration folder for mimeapps.list"));
        return false;
    }
    const QFileInfo info(file);
    if (info.isSymLink() && info.exists())
        file = info.canonicalFilePath();
    QString text;
    QFile existing(file);
    if (existing.exists()) {
        if (!existing.open(QIODevice::ReadOnly)) {
            Log::write(QStringLiteral("MimeAppsList: cannot read %1").arg(file));
            return false;
        }
        text = QString::fromUtf8(existing.readAll());
        existing.close();
    }
    const QString wanted = withDefaults(text, mimeTypes, desktopId);
    if (wanted == text)
        return true;
    if (!AppContainer::writeFileAtomically(file, wanted.toUtf8())) {
        Log::write(QStringLiteral("MimeAppsList: cannot write %1").arg(file));
        return false;
    }
    Log::write(QStringLiteral("MimeAppsList: %1 opens %2").arg(desktopId, mimeTypes.join(QStringLiteral(", "))));
    return true;
}

} // namespace platform
