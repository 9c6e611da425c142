/*
 * Turns names into pinyin readings with ICU's Han-Latin transform, derives upper-case sort keys
 * from them, and groups texts into lettered sections ordered by a root collator with numeric
 * ordering. Sort mode and replacements live in one mutex-guarded settings value that each call
 * copies, and a test reset hook restores the defaults. The ICU transform and collator are built
 * once per thread, while a shared ReadingCache reads common texts character by character and
 * leaves anything else to the full transform. groupInBackground groups on the global thread pool
 * with a settings snapshot and posts the result through MainQueue.
 */
#include "platform/kits/PinyinSorter.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/MainQueue.h"
#include "platform/foundation/TestHooks.h"

#include <QHash>
#include <QMutex>
#include <QPointer>
#include <QReadWriteLock>
#include <QRegularExpression>
#include <QSet>
#include <QThreadPool>

#include <unicode/coll.h>
#include <unicode/translit.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace platform {

namespace {

struct Settings
{
    PinyinSorter::SortMode mode = PinyinSorter::FullPinyin;
    QList<PinyinSorter::Replacement> replacements;
};

QMutex g_settingsMutex;
Settings g_settings;

// The reset hook is registered once, the first time a setter runs, through a static local's
// initialiser.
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
    // QString and ICU both hold UTF-16, so code units pass over without conversion.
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
        // The chain reads Han as Latin with tone marks, decomposes, removes the combining marks
        // and recomposes, leaving toneless letters.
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
            // Numeric collation orders digit runs by value, so A2 sorts before A10.
            collator->setAttribute(UCOL_NUMERIC_COLLATION, UCOL_ON, status);
        }
    }
};

IcuTools &icuTools()
{
    thread_local IcuTools tools;
    return tools;
}

QString readWhole(const QString &text)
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

// The transform is slow per call (its rule set is large), yet a reading is made of readings of
// single characters: the transform puts a blank between two letters when either is Han, and
// maps each Han character on its own, except for a few characters that read otherwise before a
// given next character (重 before 庆). So for text made only of common Han characters, ASCII
// letters and digits and blanks, each character is read once per run of the program and the
// blanks are placed here; anything else (punctuation, rarer scripts, a rule of a form not known
// here) takes the whole transform.
class ReadingCache
{
public:
    static ReadingCache &shared()
    {
        static ReadingCache cache;
        return cache;
    }

    // A null text when the text needs the whole transform.
    QString read(const QString &text)
    {
        QString out;
        out.reserve(text.size() * 4);
        // Each character is a Han character outside any word rule, an ASCII letter, or a digit or
        // blank; any other character, including a Han one that begins a word rule, returns null so
        // the whole transform is used.
        enum Kind { Han, Latin, Other } previous = Other;
        for (int i = 0; i < text.size(); ++i) {
            const QChar c = text.at(i);
            const char16_t u = c.unicode();
            Kind kind;
            if (u >= 0x4E00 && u <= 0x9FFF && !m_wordCharacters.contains(u))
                kind = Han;
            else if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z'))
                kind = Latin;
            else if ((u >= '0' && u <= '9') || u == ' ')
                kind = Other;
            else
                return QString();
            // A blank goes after a Han character before a letter or Han character, and between a
            // letter and a following Han character: 中文A reads zhong wen A, while digits and blanks
            // get no added blank.
            if ((previous == Han && kind != Other) || (previous == Latin && kind == Han))
                out += QLatin1Char(' ');
            if (kind == Han) {
                const QString reading = readingBefore(u, text, i);
                // A null reading comes only from a missing transform and sends the text down the
                // slow path.
                if (reading.isNull())
                    return QString();
                out += reading;
            } else {
                out += c;
            }
            previous = kind;
        }
        return out;
    }

private:
    ReadingCache()
    {
        // The context rules are read from the transform's own rules, so another ICU version's
        // words are honoured too. A rule "{X}' '?Y > ..." reads X otherwise when Y follows it,
        // directly or after one blank; the characters of any other kind of rule always take the
        // whole transform.
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Transliterator> rules(icu::Transliterator::createInstance("Han-Latin", UTRANS_FORWARD, status));
        if (U_FAILURE(status))
            return;
        icu::UnicodeString text;
        rules->toRules(text, false);
        // Accepts only a one-character X with one following character Y and a single right-hand
        // side; the stored reading is the first syllable of the whole transform of X followed by
        // Y.
        static const QRegularExpression contextRule(QStringLiteral("^\\{(.)\\}' '\\?(.) > [^;]+;$"));
        const QStringList lines = fromIcu(text).split(QLatin1Char('\n'));
        for (const QString &line : lines) {
            // Lines beginning with [ or :: are skipped, so their Han characters never force the
            // slow path.
            if (line.startsWith(QLatin1Char('[')) || line.startsWith(QLatin1String("::")))
                continue;
            const QRegularExpressionMatch match = contextRule.match(line);
            if (match.hasMatch()) {
                const char16_t first = match.captured(1).at(0).unicode();
                const char16_t next = match.captured(2).at(0).unicode();
                const QString pair = QString(QChar(first)) + QChar(next);
                m_contextReadings[first].append({next, readWhole(pair).section(QLatin1Char(' '), 0, 0)});
                continue;
            }
            // Any other rule marks every Han character on its left side as a word character, which
            // read() leaves to the whole transform.
            const QString left = line.section(QLatin1Char('>'), 0, 0);
            for (const QChar c : left) {
                if (c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF)
                    m_wordCharacters.insert(c.unicode());
            }
        }
    }

    QString readingBefore(char16_t character, const QString &text, int position)
    {
        const auto rules = m_contextReadings.constFind(character);
        if (rules != m_contextReadings.constEnd()) {
            // The context may follow directly or after one blank, matching the rule's optional
            // blank.
            int next = position + 1;
            if (next < text.size() && text.at(next) == QLatin1Char(' '))
                ++next;
            if (next < text.size()) {
                for (const auto &rule : *rules) {
                    if (text.at(next).unicode() == rule.first)
                        return rule.second;
                }
            }
        }
        return readingOf(character);
    }

    QString readingOf(char16_t character)
    {
        {
            // Looked up under a read lock and computed outside any lock, so two threads may both
            // compute and insert one character; the later insert replaces the earlier.
            QReadLocker lock(&m_lock);
            const auto found = m_readings.constFind(character);
            if (found != m_readings.constEnd())
                return *found;
        }
        // Uses the calling thread's own transform, since only the cache is shared.
        const QString reading = readWhole(QString(QChar(character)));
        QWriteLocker lock(&m_lock);
        m_readings.insert(character, reading);
        return reading;
    }

    QSet<char16_t> m_wordCharacters;
    QHash<char16_t, QList<QPair<char16_t, QString>>> m_contextReadings;
    QReadWriteLock m_lock;
    QHash<char16_t, QString> m_readings;
};

QStringList syllables(const QString &reading)
{
    return reading.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// Replacements run in list order, each on the previous result; one with an empty from is skipped.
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
    // Upper-casing first keeps Latin letters whole in initials mode: 张三abc reads zhang san ABC and
    // gives ZSABC, while full pinyin gives ZHANGSANABC. Replacement from texts must then match
    // upper-case letters.
    const bool initials = settings.mode == PinyinSorter::Initials;
    const QString reading = PinyinSorter::transliterate(
        applyReplacements(initials ? name.toUpper() : name, settings.replacements));
    if (reading.isNull())
        return QString();
    // Initials: the first letter of each syllable, or the whole syllable when it does not begin
    // with a lower-case letter. Full pinyin: the syllables without blanks.
    QString key(QLatin1String(""));
    key.reserve(reading.size());
    bool atSyllableStart = true;
    bool takeWhole = false;
    for (const QChar c : reading) {
        if (c == QLatin1Char(' ')) {
            atSyllableStart = true;
            continue;
        }
        if (atSyllableStart) {
            takeWhole = !initials || !c.isLower();
            key += c.toUpper();
            atSyllableStart = false;
        } else if (takeWhole) {
            key += c.toUpper();
        }
    }
    return key;
}

QByteArray collationKey(const icu::Collator &collator, const QString &text)
{
    const icu::UnicodeString source(false, reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size()));
    uint8_t buffer[256];
    // getSortKey returns the full length even when the buffer is too small, so a longer key is
    // fetched again into an array of that exact size.
    const int32_t length = collator.getSortKey(source, buffer, int32_t(sizeof buffer));
    if (length <= int32_t(sizeof buffer))
        return QByteArray(reinterpret_cast<const char *>(buffer), length);
    QByteArray key(length, Qt::Uninitialized);
    collator.getSortKey(source, reinterpret_cast<uint8_t *>(key.data()), length);
    return key;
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
        QChar title;
        // Orders exactly as the collator's comparison does; empty for "#", which comes first.
        QByteArray collationKey;
    };
    std::vector<Entry> entries;
    entries.reserve(size_t(texts.size()));
    for (int i = 0; i < texts.size(); ++i) {
        const QString key = sortKeyWith(texts.at(i), settings);
        // One failed key fails the whole grouping, with ok false and no sections.
        if (key.isNull())
            return grouping;
        // Keys not beginning with A to Z, such as digits or symbols, go under # with an empty
        // collation key, which sorts before every non-empty key.
        if (beginsWithLetter(key))
            entries.push_back({i, key.at(0), collationKey(*collator, key)});
        else
            entries.push_back({i, QLatin1Char('#'), QByteArray()});
    }
    // The stable sort keeps equal keys, all # entries among them, in their input order.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry &a, const Entry &b) { return a.collationKey < b.collationKey; });
    for (const Entry &entry : entries) {
        const QString title(entry.title);
        // A new section opens whenever an entry's title differs from the previous entry's.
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
    if (!icuTools().reading)
        return QString();
    const QString fast = ReadingCache::shared().read(text);
    return fast.isNull() ? readWhole(text) : fast;
}

QString PinyinSorter::transliterateWhole(const QString &text)
{
    return readWhole(text);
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
    // hasContext tells no context from a context since destroyed: with none, done always runs;
    // with one, it is skipped once the guard is null.
    const bool hasContext = context != nullptr;
    const QPointer<QObject> guard(context);
    // The settings were copied before queuing, so later setter calls do not affect a grouping
    // already started.
    QThreadPool::globalInstance()->start([texts, settings, hasContext, guard, done] {
        const Grouping grouping = groupWith(texts, settings);
        if (!grouping.ok)
            Log::write(QStringLiteral("PinyinSorter: grouping of %1 texts failed").arg(texts.size()));
        // The result is posted through MainQueue, and the context check happens there, just before
        // done would run.
        MainQueue::async([hasContext, guard, done, grouping] {
            if (hasContext && !guard)
                return;
            if (done)
                done(grouping);
        });
    });
}

} // namespace platform
