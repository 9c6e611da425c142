/*
 * Keeps a map of keys to values in memory behind a mutex and saves it as one JSON object whose
 * members are tagged values. setObject passes every value through canonical(), so the map holds
 * only kinds that encode() and decode() turn into {"t": tag, "v": payload} objects and back. The
 * constructor reads the file once. After that, reads and changes touch only the map and a dirty
 * flag, and synchronize() encodes a snapshot under the lock and writes it outside the lock. The
 * shared instance from standard() is flushed by its destructor, which runs from resetStandard() or
 * from the post routine added on first use.
 */
#include "platform/foundation/UserDefaults.h"

#include "platform/foundation/AppContainer.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RegularFile.h"
#include "platform/foundation/ValueHelpers.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QPointer>

#include <cmath>
#include <optional>

namespace platform {

namespace {

const QString kTag = QStringLiteral("t");
const QString kValue = QStringLiteral("v");

// Stored values are kept in one canonical Qt type per kind, so what is read back (now or after a
// restart) has the same type: bool, qint64, double, QDateTime, QByteArray, QString,
// QVariantList, QVariantMap, or nullptr for a JSON null inside a collection.
std::optional<QVariant> canonical(const QVariant &value)
{
    // Bool is tested before isNumber because isNumber also counts Bool, which would then be stored
    // as the integer 0 or 1.
    const int type = value.typeId();
    if (isNull(value))
        return QVariant::fromValue(nullptr);
    if (type == QMetaType::Bool)
        return QVariant(value.toBool());
    if (isNumber(value)) {
        if (type == QMetaType::Double || type == QMetaType::Float)
            return QVariant(value.toDouble());
        // An unsigned value above the qint64 maximum has no qint64 form, so it is kept as a
        // double: 18446744073709551615 becomes the nearest double, about 1.8446744e19.
        if ((type == QMetaType::ULongLong || type == QMetaType::ULong)
            && value.toULongLong() > quint64(std::numeric_limits<qint64>::max()))
            return QVariant(value.toDouble());
        return QVariant(value.toLongLong());
    }
    if (type == QMetaType::QString)
        return value;
    if (type == QMetaType::QByteArray)
        return value;
    // An invalid date is refused because encode would write it as empty text, which decode cannot
    // read back, and the whole file would then be refused.
    if (type == QMetaType::QDateTime)
        return value.toDateTime().isValid() ? std::optional<QVariant>(value) : std::nullopt;
    // A QStringList counts as an array and becomes a QVariantList of QStrings. One item that
    // cannot be stored refuses the whole collection.
    if (isArray(value)) {
        QVariantList list;
        for (const QVariant &item : value.toList()) {
            const auto c = canonical(item);
            if (!c)
                return std::nullopt;
            list.append(*c);
        }
        return list;
    }
    if (isDictionary(value)) {
        QVariantMap map;
        const QVariantMap source = value.toMap();
        for (auto it = source.cbegin(); it != source.cend(); ++it) {
            const auto c = canonical(it.value());
            if (!c)
                return std::nullopt;
            map.insert(it.key(), *c);
        }
        return map;
    }
    return std::nullopt;
}

QJsonObject tagged(const QString &tag, const QJsonValue &v)
{
    return QJsonObject{{kTag, tag}, {kValue, v}};
}

// Handles only the types canonical() produces. QString has no case of its own and takes the
// default, tagged text.
QJsonObject encode(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Nullptr:
        return QJsonObject{{kTag, QStringLiteral("null")}};
    case QMetaType::Bool:
        return tagged(QStringLiteral("bool"), value.toBool());
    case QMetaType::LongLong:
        return tagged(QStringLiteral("int"), value.toLongLong());
    case QMetaType::Double: {
        const double d = value.toDouble();
        // JSON has no NaN or infinity: those are kept as their text.
        return tagged(QStringLiteral("real"), std::isfinite(d) ? QJsonValue(d) : QJsonValue(QString::number(d)));
    }
    case QMetaType::QDateTime:
        // Dates are written in UTC with milliseconds, so the original offset is not kept.
        return tagged(QStringLiteral("date"), value.toDateTime().toUTC().toString(Qt::ISODateWithMs));
    case QMetaType::QByteArray:
        return tagged(QStringLiteral("data"), QString::fromLatin1(value.toByteArray().toBase64()));
    case QMetaType::QVariantList: {
        QJsonArray array;
        for (const QVariant &item : value.toList())
            array.append(encode(item));
        return tagged(QStringLiteral("array"), array);
    }
    case QMetaType::QVariantMap: {
        QJsonObject object;
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            object.insert(it.key(), encode(it.value()));
        return tagged(QStringLiteral("dict"), object);
    }
    default:
        return tagged(QStringLiteral("text"), value.toString());
    }
}

// The inverse of encode. A non-object, an unknown tag, or a payload of the wrong JSON type, such
// as {"t": "bool", "v": 1}, gives nothing, and decodeFile then refuses the whole file.
std::optional<QVariant> decode(const QJsonValue &json)
{
    if (!json.isObject())
        return std::nullopt;
    const QJsonObject object = json.toObject();
    const QString tag = object.value(kTag).toString();
    const QJsonValue v = object.value(kValue);
    if (tag == QLatin1String("null"))
        return QVariant::fromValue(nullptr);
    if (tag == QLatin1String("bool") && v.isBool())
        return QVariant(v.toBool());
    if (tag == QLatin1String("int") && v.isDouble()) {
        // toVariant gives a LongLong for numbers the parser kept as integers. Anything else
        // arrives as a double and is checked below.
        const QVariant n = v.toVariant();
        if (n.typeId() == QMetaType::LongLong)
            return QVariant(n.toLongLong());
        // A number beyond the integers' range was never written by this store: the file is damaged.
        const double d = v.toDouble();
        // Written negated so that every value outside [-2^63, 2^63) fails and the cast below stays
        // defined. For example, 1e19 is refused, while 2.5 is cut toward zero to 2.
        if (!(d >= -0x1p63 && d < 0x1p63))
            return std::nullopt;
        return QVariant(qint64(d));
    }
    if (tag == QLatin1String("real") && (v.isDouble() || v.isString())) {
        bool ok = true;
        const double d = v.isDouble() ? v.toDouble() : v.toString().toDouble(&ok);
        return ok ? std::optional<QVariant>(QVariant(d)) : std::nullopt;
    }
    if (tag == QLatin1String("date") && v.isString()) {
        const QDateTime date = QDateTime::fromString(v.toString(), Qt::ISODateWithMs);
        return date.isValid() ? std::optional<QVariant>(QVariant(date)) : std::nullopt;
    }
    if (tag == QLatin1String("data") && v.isString()) {
        auto result = QByteArray::fromBase64Encoding(v.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        return result ? std::optional<QVariant>(QVariant(*result)) : std::nullopt;
    }
    if (tag == QLatin1String("text") && v.isString())
        return QVariant(v.toString());
    if (tag == QLatin1String("array") && v.isArray()) {
        QVariantList list;
        for (const QJsonValue &item : v.toArray()) {
            const auto decoded = decode(item);
            if (!decoded)
                return std::nullopt;
            list.append(*decoded);
        }
        return list;
    }
    if (tag == QLatin1String("dict") && v.isObject()) {
        QVariantMap map;
        const QJsonObject members = v.toObject();
        for (auto it = members.begin(); it != members.end(); ++it) {
            const auto decoded = decode(it.value());
            if (!decoded)
                return std::nullopt;
            map.insert(it.key(), *decoded);
        }
        return map;
    }
    return std::nullopt;
}

// Never destroyed: the post routine that flushes the store runs when the application object goes,
// which may be after static destruction when the application object is itself a static.
QPointer<UserDefaults> &standardInstance()
{
    // The QPointer turns null by itself when the instance is deleted anywhere, so standard() then
    // builds a new one instead of returning a dangling pointer.
    static auto *instance = new QPointer<UserDefaults>;
    return *instance;
}

} // namespace

// The whole file or nothing: a store that is only partly readable is treated as unreadable, so
// the next write cannot silently drop what could not be read.
std::optional<QVariantMap> UserDefaults::decodeFile(const QByteArray &bytes)
{
    // The top level must be an object whose members are all tagged values. A JSON array gives
    // nothing, and so does {"k": 5}, whose 5 is untagged.
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    QVariantMap values;
    const QJsonObject object = doc.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        const auto decoded = decode(it.value());
        if (!decoded)
            return std::nullopt;
        values.insert(it.key(), *decoded);
    }
    return values;
}

struct UserDefaults::Private
{
    QString path;
    mutable QMutex mutex;
    QMutex writeMutex; // one synchronize at a time, so an older snapshot never lands last
    QVariantMap values;
    // Set by every change, cleared when synchronize takes its snapshot, and set again when the
    // write fails.
    bool dirty = false;
    // Cleared only by load, when the file could be neither read nor set aside. synchronize then
    // returns false instead of writing.
    bool writable = true;

    void load();
};

void UserDefaults::Private::load()
{
    AppContainer::removeLeftovers(path);
    if (!QFileInfo::exists(path))
        return;
    std::optional<QVariantMap> decoded;
    QByteArray bytes;
    QString why;
    QString reason = QStringLiteral("it cannot be parsed");
    if (RegularFile::readAll(path, kMaximumFileBytes, &bytes, &why))
        decoded = decodeFile(bytes);
    else
        reason = QStringLiteral("it is not read (%1)").arg(why);
    if (decoded) {
        values = *decoded;
        return;
    }
    // Once the file is set aside, writable stays true and the next synchronize writes a fresh
    // file.
    if (!AppContainer::setAside(path, reason)) {
        // Never overwrite a file that could be neither read nor moved.
        writable = false;
        Log::write(QStringLiteral("UserDefaults: changes to %1 are kept in memory only").arg(path));
    }
}

UserDefaults *UserDefaults::standard()
{
    QPointer<UserDefaults> &instance = standardInstance();
    if (!instance) {
        instance = new UserDefaults(AppContainer::preferencesDirectory() + QStringLiteral("/Zanq_p.json"));
        // Static so that the post routine is added once per process, even though resetStandard may
        // drop the instance and a later standard() may build another.
        static bool routineAdded = false;
        if (!routineAdded) {
            routineAdded = true;
            // Normal exit: whatever was not synchronised yet reaches the disk.
            qAddPostRoutine([] { resetStandard(); });
        }
    }
    return instance;
}

void UserDefaults::resetStandard()
{
    delete standardInstance().data(); // the destructor flushes pending writes
    standardInstance() = nullptr;
}

UserDefaults::UserDefaults(const QString &filePath, QObject *parent)
    : QObject(parent)
    , d(new Private)
{
    d->path = filePath;
    d->load();
    // Connected only when an application object already exists. The lambda is tied to this, so the
    // connection ends with the store.
    if (auto *app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, [this] { synchronize(); });
}

UserDefaults::~UserDefaults()
{
    synchronize();
    delete d;
}

QVariant UserDefaults::objectForKey(const QString &key) const
{
    QMutexLocker lock(&d->mutex);
    return d->values.value(key);
}

void UserDefaults::setObject(const QVariant &value, const QString &key)
{
    if (!value.isValid()) {
        removeObjectForKey(key);
        return;
    }
    const auto stored = canonical(value);
    // A null is kept only inside a collection. A top-level nullptr, like any type canonical()
    // refuses, is logged and leaves the key unchanged.
    if (!stored || isNull(*stored)) {
        Log::write(QStringLiteral("UserDefaults: refused a value of type %1 for key \"%2\"")
                       .arg(QString::fromLatin1(value.typeName()), key));
        return;
    }
    {
        QMutexLocker lock(&d->mutex);
        d->values.insert(key, *stored);
        d->dirty = true;
    }
    // Emitted after the lock is released, since a slot that reads the store would otherwise block
    // on the mutex, which is not recursive.
    emit didChange(key);
}

void UserDefaults::removeObjectForKey(const QString &key)
{
    {
        QMutexLocker lock(&d->mutex);
        // Removing a missing key leaves dirty as it was, so nothing new is written, yet didChange
        // is still emitted.
        d->dirty = d->values.remove(key) > 0 || d->dirty;
    }
    emit didChange(key);
}

bool UserDefaults::contains(const QString &key) const
{
    QMutexLocker lock(&d->mutex);
    return d->values.contains(key);
}

bool UserDefaults::boolForKey(const QString &key) const
{
    // A missing key reads as false. A text reads by its first character or its leading integer, so
    // " yes" is true.
    return boolValue(objectForKey(key));
}

void UserDefaults::setBool(bool value, const QString &key)
{
    setObject(QVariant(value), key);
}

qint64 UserDefaults::integerForKey(const QString &key) const
{
    return integerValue(objectForKey(key));
}

void UserDefaults::setInteger(qint64 value, const QString &key)
{
    setObject(QVariant(value), key);
}

double UserDefaults::doubleForKey(const QString &key) const
{
    return doubleValue(objectForKey(key));
}

void UserDefaults::setDouble(double value, const QString &key)
{
    setObject(QVariant(value), key);
}

QString UserDefaults::stringForKey(const QString &key) const
{
    const QVariant value = objectForKey(key);
    // A number gives its describe() text, so 3.0 reads as "3" and a bool as "1" or "0". Dates,
    // data and collections give a null QString.
    if (isString(value))
        return value.toString();
    if (isNumber(value))
        return describe(value);
    return QString();
}

QVariantMap UserDefaults::dictionaryRepresentation() const
{
    QMutexLocker lock(&d->mutex);
    return d->values;
}

bool UserDefaults::synchronize()
{
    // writeMutex is held for the whole write, but the value mutex only while the snapshot is
    // taken, so reads and changes go on during the disk write. A clean store returns true at once,
    // even when it is not writable.
    QMutexLocker writing(&d->writeMutex);
    QByteArray bytes;
    {
        QMutexLocker lock(&d->mutex);
        if (!d->dirty)
            return true;
        if (!d->writable)
            return false;
        QJsonObject object;
        for (auto it = d->values.cbegin(); it != d->values.cend(); ++it)
            object.insert(it.key(), encode(it.value()));
        bytes = QJsonDocument(object).toJson(QJsonDocument::Indented);
        // Cleared before the write, not after, so a change made while the file is being written
        // sets dirty again and goes out with the next call.
        d->dirty = false;
    }
    if (AppContainer::writeFileAtomically(d->path, bytes))
        return true;
    {
        QMutexLocker lock(&d->mutex);
        // Marked dirty again so that the next synchronize retries the write.
        d->dirty = true;
    }
    Log::write(QStringLiteral("UserDefaults: could not write %1").arg(d->path));
    return false;
}

QString UserDefaults::filePath() const
{
    return d->path;
}

} // namespace platform
