#include "platform/kits/PinyinSorter.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/MainQueue.h"
#include "platform/foundation/TestHooks.h"

#include <QMutex>
#include <QPointer>
#include <QThreadPool>

#include <unicode/coll.h>
#include <unicode/translit.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <memory>

namespace platform {

namespace {

struct Settings
{
    PinyinSorter::SortMode mode = PinyinSorter::FullPinyin;
    QList<PinyinSorter::Replacement> replacements;
};

QMutex g_settingsMutex;
Settings g_settings;

void registerReset()
{
    static const bool registered = [] {
        TestHooks::onReset([] {
            QMutexLocker lock(&g_settingsMutex);
            g_settings = Settings();
        });
        return true;
    }();
    Q_UNUSED(registered);
}

Settings currentSettings()
{
    QMutexLocker lock(&g_settingsMutex);
    return g_settings;
}

icu::UnicodeString toIcu(const QString &text)
{
    return icu::UnicodeString(reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size()));
}

QString fromIcu(const icu::UnicodeString &text)
{
    return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
}

// ICU objects are not safe to share between threads; every thread builds its own once.
struct IcuTools
{
    std::unique_ptr<icu::Transliterator> reading;
    std::unique_ptr<icu::Collator> collator;

    IcuTools()
    {
        UErrorCode status = U_ZERO_ERROR;
        reading.reset(icu::Transliterator::createInstance(
            "Han-Latin; NFD; [:Nonspacing Mark:] Remove; NFC", UTRANS_FORWARD, status));
        if (U_FAILURE(status)) {
            Log::write(QStringLiteral("PinyinSorter: no Han-Latin transform (%1)").arg(QLatin1String(u_errorName(status))));
            reading.reset();
        }
        status = U_ZERO_ERROR;
        collator.reset(icu::Collator::createInstance(icu::Locale::getRoot(), status));
        if (U_FAILURE(status)) {
            Log::write(QStringLiteral("PinyinSorter: no collator (%1)").arg(QLatin1String(u_errorName(status))));
            collator.reset();
        } else {
            collator->setAttribute(UCOL_NUMERIC_COLLATION, UCOL_ON, status);
        }
    }
};

IcuTools &icuTools()
{
    thread_local IcuTools tools;
    return tools;
}

QStringList syllables(const QString &reading)
{
    return reading.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

QString applyReplacements(QString text, const QList<PinyinSorter::Replacement> &replacements)
{
    for (const PinyinSorter::Replacement &replacement : replacements) {
        if (!replacement.from.isEmpty())
            text.replace(replacement.from, replacement.to);
    }
    return text;
}

// A null key means the transform failed.
QString sortKeyWith(const QString &name, const Settings &settings)
{
    if (settings.mode == PinyinSorter::Initials) {
        const QString reading = PinyinSorter::transliterate(applyReplacements(name.toUpper(), settings.replacements));
        if (reading.isNull())
            return QString();
        QString key(QLatin1String(""));
        for (const QString &syllable : syllables(reading))
            key += syllable.at(0).isLower() ? QString(syllable.at(0)) : syllable;
        return key.toUpper();
    }
    const QString reading = PinyinSorter::transliterate(applyReplacements(name, settings.replacements));
    if (reading.isNull())
        return QString();
    return syllables(reading).join(QString()).toUpper();
}

bool beginsWithLetter(const QString &key)
{
    return !key.isEmpty() && key.at(0) >= QLatin1Char('A') && key.at(0) <= QLatin1Char('Z');
}

PinyinSorter::Grouping groupWith(const QStringList &texts, const Settings &settings)
{
    PinyinSorter::Grouping grouping;
    icu::Collator *collator = icuTools().collator.get();
    if (!collator)
        return grouping;

    struct Entry
    {
        int index;
        QString key;
    };
    QList<Entry> entries;
    entries.reserve(texts.size());
    for (int i = 0; i < texts.size(); ++i) {
        QString key = sortKeyWith(texts.at(i), settings);
        if (key.isNull())
            return grouping;
        entries.append({i, beginsWithLetter(key) ? key : QStringLiteral("#")});
    }
    std::stable_sort(entries.begin(), entries.end(), [collator](const Entry &a, const Entry &b) {
        const bool aHash = a.key == QLatin1String("#");
        const bool bHash = b.key == QLatin1String("#");
        if (aHash || bHash)
            return aHash && !bHash;
        UErrorCode status = U_ZERO_ERROR;
        return collator->compare(toIcu(a.key), toIcu(b.key), status) == UCOL_LESS;
    });
    for (const Entry &entry : std::as_const(entries)) {
        const QString title = entry.key.left(1);
        if (grouping.titles.isEmpty() || grouping.titles.constLast() != title) {
            grouping.titles.append(title);
            grouping.sections.append(QList<int>());
        }
        grouping.sections.last().append(entry.index);
    }
    grouping.ok = true;
    return grouping;
}

} // namespace

void PinyinSorter::setSortMode(SortMode mode)
{
    registerReset();
    QMutexLocker lock(&g_settingsMutex);
    g_settings.mode = mode;
}

PinyinSorter::SortMode PinyinSorter::sortMode()
{
    return currentSettings().mode;
}

void PinyinSorter::setReplacements(const QList<Replacement> &replacements)
{
    registerReset();
    QMutexLocker lock(&g_settingsMutex);
    g_settings.replacements = replacements;
}

QList<PinyinSorter::Replacement> PinyinSorter::replacements()
{
    return currentSettings().replacements;
}

QString PinyinSorter::transliterate(const QString &text)
{
    icu::Transliterator *reading = icuTools().reading.get();
    if (!reading)
        return QString();
    icu::UnicodeString converted = toIcu(text);
    reading->transliterate(converted);
    QString result = fromIcu(converted);
    if (result.isNull())
        result = QLatin1String(""); // an empty text is a valid reading, not a failure
    return result;
}

QString PinyinSorter::fullPinyin(const QString &name)
{
    return syllables(transliterate(name)).join(QString()).toLower();
}

QString PinyinSorter::initials(const QString &name)
{
    QString letters;
    for (const QString &syllable : syllables(transliterate(name)))
        letters += syllable.at(0);
    return letters.toLower();
}

QString PinyinSorter::sortKey(const QString &name)
{
    return sortKeyWith(name, currentSettings());
}

PinyinSorter::Grouping PinyinSorter::group(const QStringList &texts)
{
    return groupWith(texts, currentSettings());
}

void PinyinSorter::groupInBackground(const QStringList &texts, QObject *context,
                                     std::function<void(const Grouping &)> done)
{
    const Settings settings = currentSettings();
    const bool hasContext = context != nullptr;
    const QPointer<QObject> guard(context);
    QThreadPool::globalInstance()->start([texts, settings, hasContext, guard, done] {
        const Grouping grouping = groupWith(texts, settings);
        if (!grouping.ok)
            Log::write(QStringLiteral("PinyinSorter: grouping of %1 texts failed").arg(texts.size()));
        MainQueue::async([hasContext, guard, done, grouping] {
            if (hasContext && !guard)
                return;
            if (done)
                done(grouping);
        });
    });
}

} // namespace platform
