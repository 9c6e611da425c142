#pragma once

#include <QMutex>
#include <QSizeF>
#include <QVariant>

#include <atomic>

namespace platform {

// Configuration values: defaults registered by the application at start-up, overridden by the
// JSON object in the file named by $ZANQ_CONFIG (read at first use and by reload(); the file may
// be a pipe; one that cannot be read, is larger than kMaximumFileBytes or is not a JSON object is
// reported in the log and ignored). Keys are the
// top-level keys of that object. The platform's own keys:
//   "screen": {"width": 375, "height": 812, "scale": 3}
//   "systemVersion": "16.0"   (the phone system version the program behaves as)
//   "buildNumber": "1"         (the application's own build number)
//   "appVersion": "1.0.0"
//   "maximumReplyBytes": 8388608  (the largest HTTP reply body read, see HttpClient; a value
//                                  that is not a positive number gives that default)
class Configuration
{
public:
    // Far above any real configuration: a device named by mistake is not read without end.
    static constexpr qint64 kMaximumFileBytes = 1024 * 1024;

    static Configuration &instance();

    // Later registrations replace earlier defaults of the same key; overrides always win.
    void registerDefaults(const QVariantMap &defaults);
    // Replaces the overrides (tests); reload() reads $ZANQ_CONFIG again.
    void setOverrides(const QVariantMap &overrides);
    // Overrides one key (nil removes the override).
    void setValue(const QString &key, const QVariant &value);
    void reload();

    QVariant value(const QString &key, const QVariant &fallback = QVariant()) const;
    QString string(const QString &key) const;

    QSizeF screenSize() const;      // points
    double screenScale() const;
    QString systemVersion() const;
    // Major version of systemVersion (15 for "15.4").
    int systemMajorVersion() const;
    QString buildNumber() const;
    QString appVersion() const;
    qint64 maximumReplyBytes() const;

private:
    Configuration();
    double screenField(const QString &field) const;
    QVariant valueLocked(const QString &key, const QVariant &fallback) const;
    // Every HTTP client asks for the reply limit: it is worked out when the settings change.
    void settingsChangedLocked();

    mutable QMutex m_mutex;
    QVariantMap m_defaults;
    QVariantMap m_overrides;
    std::atomic<qint64> m_maximumReplyBytes = 0;
};

} // namespace platform
