#pragma once

#include <QObject>
#include <QVariant>
#include <optional>

namespace platform {

// The application's persistent key-value store, with the phone's semantics:
// values keep their types (text, bool, integer, real, date, data, arrays, dictionaries);
// reads see every write at once; synchronize() writes the file atomically (write, then rename).
// Unflushed writes are flushed at normal exit. A file that cannot be parsed, or that is no
// regular file or too large to read, is moved aside (".corrupt-<time>") with a log line and an
// empty store is used.
// Stored under <container>/Library/Preferences/<domain>.json.
// Values are kept and read back in one Qt type per kind: bool, qint64, double, QDateTime,
// QByteArray, QString, QVariantList, QVariantMap (a JSON null only inside a collection). Any
// other value is refused with a log line and the key is left as it was.
class UserDefaults : public QObject
{
    Q_OBJECT
public:
    // The largest store file read back; a larger one is set aside like a damaged one. Far above
    // what settings take, yet small enough that a file grown by mistake cannot exhaust memory.
    static constexpr qint64 kMaximumFileBytes = 32 * 1024 * 1024;

    static UserDefaults *standard();
    // Drops the shared instance; the next standard() reads the file again (restarts in tests).
    static void resetStandard();
    // The values of a stored file's contents; nothing when any part of it cannot be read.
    static std::optional<QVariantMap> decodeFile(const QByteArray &bytes);

    explicit UserDefaults(const QString &filePath, QObject *parent = nullptr);
    ~UserDefaults() override;

    // Invalid QVariant = nil: a missing key reads as nil; setting nil removes the key.
    QVariant objectForKey(const QString &key) const;
    void setObject(const QVariant &value, const QString &key);
    void removeObjectForKey(const QString &key);
    bool contains(const QString &key) const;

    // Typed reads follow the phone: bool of a missing key is NO; bool/integer of a text reads it.
    bool boolForKey(const QString &key) const;
    void setBool(bool value, const QString &key);
    qint64 integerForKey(const QString &key) const;
    void setInteger(qint64 value, const QString &key);
    double doubleForKey(const QString &key) const;
    void setDouble(double value, const QString &key);
    QString stringForKey(const QString &key) const;

    QVariantMap dictionaryRepresentation() const;

    // Writes the store to disk atomically; false when the file could not be written.
    bool synchronize();

    QString filePath() const;

signals:
    void didChange(const QString &key);

private:
    struct Private;
    Private *d;
};

} // namespace platform
