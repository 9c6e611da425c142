/*
 * Keeps two layers of settings, defaults and overrides, behind one mutex, and lookups try
 * overrides, then defaults, then the caller's fallback. Overrides come from the JSON file named by
 * the environment (at construction and reload()) or from setOverrides() and setValue(). Every
 * change recomputes the reply-size limit under the lock and stores it in an atomic, so
 * maximumReplyBytes() reads it without locking.
 */
#include "platform/foundation/Configuration.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/RegularFile.h"
#include "platform/foundation/ValueHelpers.h"

#include <QFile>

namespace platform {

namespace {
// Seeds m_defaults and is the last resort of screenField(); the version strings here match the
// fallbacks in the getters below.
QVariantMap platformDefaults()
{
    return {
        {QStringLiteral("screen"), QVariantMap{{QStringLiteral("width"), 375},
                                               {QStringLiteral("height"), 812},
                                               {QStringLiteral("scale"), 3}}},
        {QStringLiteral("systemVersion"), QStringLiteral("16.0")},
        {QStringLiteral("buildNumber"), QStringLiteral("1")},
        {QStringLiteral("appVersion"), QStringLiteral("1.0.0")},
    };
}

// An unset variable, an unopenable or oversized file, bad JSON or a top-level array all yield an
// empty map, so the defaults stand alone.
QVariantMap readOverrides()
{
    const QString path = qEnvironmentVariable("ZANQ_CONFIG");
    if (path.isEmpty())
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        Log::write(QStringLiteral("Configuration: cannot read %1 (%2); using the defaults").arg(path, file.errorString()));
        return {};
    }
    // Read to its end within the bound: the file may be a pipe (a shell's "<(...)"), which tells
    // its length only by ending, or a device that never ends.
    QByteArray bytes;
    QString why;
    if (!RegularFile::readToEnd(file, Configuration::kMaximumFileBytes, &bytes, &why)) {
        Log::write(QStringLiteral("Configuration: cannot read %1 (%2); using the defaults").arg(path, why));
        return {};
    }
    bool ok = false;
    const QVariant parsed = jsonToVariant(bytes, &ok);
    if (!ok || !isDictionary(parsed)) {
        Log::write(QStringLiteral("Configuration: %1 is not a JSON object; using the defaults").arg(path));
        return {};
    }
    return parsed.toMap();
}
} // namespace

Configuration &Configuration::instance()
{
    // Built on first use, which is when the override file is first read.
    static Configuration configuration;
    return configuration;
}

Configuration::Configuration()
    : m_defaults(platformDefaults())
    , m_overrides(readOverrides())
{
    settingsChangedLocked();
}

void Configuration::registerDefaults(const QVariantMap &defaults)
{
    QMutexLocker lock(&m_mutex);
    // Key by key, so defaults not named here keep their earlier values.
    for (auto it = defaults.cbegin(); it != defaults.cend(); ++it)
        m_defaults.insert(it.key(), it.value());
    settingsChangedLocked();
}

void Configuration::setOverrides(const QVariantMap &overrides)
{
    QMutexLocker lock(&m_mutex);
    m_overrides = overrides;
    settingsChangedLocked();
}

void Configuration::setValue(const QString &key, const QVariant &value)
{
    QMutexLocker lock(&m_mutex);
    // An invalid QVariant removes the key, letting the default show through again.
    if (value.isValid())
        m_overrides.insert(key, value);
    else
        m_overrides.remove(key);
    settingsChangedLocked();
}

void Configuration::reload()
{
    // The file is read before the lock is taken, so a slow pipe does not block readers.
    const QVariantMap overrides = readOverrides();
    QMutexLocker lock(&m_mutex);
    m_overrides = overrides;
    settingsChangedLocked();
}

QVariant Configuration::value(const QString &key, const QVariant &fallback) const
{
    QMutexLocker lock(&m_mutex);
    return valueLocked(key, fallback);
}

QVariant Configuration::valueLocked(const QString &key, const QVariant &fallback) const
{
    if (auto it = m_overrides.constFind(key); it != m_overrides.cend())
        return it.value();
    if (auto it = m_defaults.constFind(key); it != m_defaults.cend())
        return it.value();
    return fallback;
}

QString Configuration::string(const QString &key) const
{
    const QVariant v = value(key);
    // Numbers are turned into text by describe(); lists, maps and null give an empty string, which
    // the getters below replace with their own defaults.
    if (isString(v))
        return v.toString();
    if (isNumber(v))
        return describe(v);
    return QString();
}

// One field of the "screen" object: an override file may give only some of them.
double Configuration::screenField(const QString &field) const
{
    QMutexLocker lock(&m_mutex);
    // Each field is looked up per layer, so an override giving only width keeps the default
    // height. A field that is missing, not a number or not above zero falls through to the next
    // layer, then to the built-in value.
    for (const QVariantMap *layer : {&m_overrides, &m_defaults}) {
        const QVariant screen = layer->value(QStringLiteral("screen"));
        const QVariant v = screen.toMap().value(field);
        if (isDictionary(screen) && isNumber(v) && doubleValue(v) > 0)
            return doubleValue(v);
    }
    return platformDefaults().value(QStringLiteral("screen")).toMap().value(field).toDouble();
}

QSizeF Configuration::screenSize() const
{
    return QSizeF(screenField(QStringLiteral("width")), screenField(QStringLiteral("height")));
}

double Configuration::screenScale() const
{
    return screenField(QStringLiteral("scale"));
}

QString Configuration::systemVersion() const
{
    const QString v = string(QStringLiteral("systemVersion"));
    return v.isEmpty() ? QStringLiteral("16.0") : v;
}

int Configuration::systemMajorVersion() const
{
    return intValue(systemVersion());
}

QString Configuration::buildNumber() const
{
    const QString v = string(QStringLiteral("buildNumber"));
    return v.isEmpty() ? QStringLiteral("1") : v;
}

QString Configuration::appVersion() const
{
    const QString v = string(QStringLiteral("appVersion"));
    return v.isEmpty() ? QStringLiteral("1.0.0") : v;
}

qint64 Configuration::maximumReplyBytes() const
{
    // Relaxed order suffices because only this one value is published, and no other data depends
    // on it.
    return m_maximumReplyBytes.load(std::memory_order_relaxed);
}

void Configuration::settingsChangedLocked()
{
    // For example, "maximumReplyBytes": 0 or -5 gives 8388608, while 1048576 is kept as given.
    constexpr qint64 kDefault = 8 * 1024 * 1024;
    const qint64 bytes = integerValue(valueLocked(QStringLiteral("maximumReplyBytes"), kDefault));
    m_maximumReplyBytes.store(bytes > 0 ? bytes : kDefault, std::memory_order_relaxed);
}

} // namespace platform
