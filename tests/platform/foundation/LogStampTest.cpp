// The stamp of every log line: local time, with the zone taken once rather than asked for every
// line (which read the zone file's status each time, several times per portal request).
#include "platform/foundation/AppContainer.h"
#include "platform/foundation/Log.h"

#include <QDateTime>
#include <QFile>
#include <gtest/gtest.h>
#include <ctime>

namespace {

// Sets TZ for the process while it lives.
class ZoneOverride
{
public:
    explicit ZoneOverride(const QByteArray &zone)
        : m_had(qEnvironmentVariableIsSet("TZ"))
        , m_old(qgetenv("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    ~ZoneOverride()
    {
        if (m_had)
            qputenv("TZ", m_old);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    bool m_had;
    QByteArray m_old;
};

// A POSIX zone that many seconds east of UTC (POSIX writes the sign the other way round).
QByteArray zoneEastOfUtc(int seconds)
{
    const int minutes = std::abs(seconds) / 60;
    return QByteArray(seconds >= 0 ? "XYZ-" : "XYZ+")
           + QStringLiteral("%1:%2").arg(minutes / 60, 2, 10, QLatin1Char('0')).arg(minutes % 60, 2, 10, QLatin1Char('0')).toLatin1();
}

// The stamps of the lines ending in `text` in the container's log, read as written.
QDateTime stampOf(const QString &text)
{
    QFile file(platform::AppContainer::filePath(QStringLiteral("Library/Logs/diagnostic.log")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (!line.endsWith(text.toUtf8()))
            continue;
        QDateTime stamp = QDateTime::fromString(QString::fromLatin1(line.left(23)), QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
        stamp.setTimeSpec(Qt::UTC);
        return stamp;
    }
    return {};
}

TEST(LogStamp, IsLocalTimeWithTheZoneTakenOnce)
{
    const QDateTime localNow = QDateTime::currentDateTime();
    const QDateTime wallAsWritten = QDateTime(localNow.date(), localNow.time(), Qt::UTC);
    platform::log(QStringLiteral("stamped before the zone changes"));
    {
        // Another zone, 5 h 30 min away from the one in force.
        const ZoneOverride zone(zoneEastOfUtc(localNow.offsetFromUtc() + 19800));
        platform::log(QStringLiteral("stamped after the zone changes"));
        platform::Log::flush();
    }

    const QDateTime before = stampOf(QStringLiteral("stamped before the zone changes"));
    const QDateTime after = stampOf(QStringLiteral("stamped after the zone changes"));
    ASSERT_TRUE(before.isValid());
    ASSERT_TRUE(after.isValid());
    EXPECT_LT(std::abs(before.secsTo(wallAsWritten)), 60) << before.toString().toStdString();
    EXPECT_LT(std::abs(before.secsTo(after)), 60) << after.toString().toStdString();
}

} // namespace
