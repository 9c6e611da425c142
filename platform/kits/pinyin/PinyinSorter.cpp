#include "platform/kits/pinyin/PinyinSorter.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/GlobalQueue.h"
#include "platform/foundation/TestHooks.h"

#include <QHash>
#include <QMutex>
#include <QRegularExpression>

#include <unicode/coll.h>
#include <unicode/translit.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <atomic>
#include <string>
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

    // Appends the reading of `text` to `out`; false (with `out` in any state) when the text needs
    // the whole transform.
    bool readInto(const QString &text, std::u16string &out)
    {
        enum Kind { Han, Latin, Other } previous = Other;
        const qsizetype size = text.size();
        const QChar *characters = text.constData();
        for (qsizetype i = 0; i < size; ++i) {
            const char16_t u = characters[i].unicode();
            Kind kind;
            if (isCommonHan(u) && !m_wordCharacters[u - kFirstHan])
                kind = Han;
            else if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z'))
                kind = Latin;
            else if ((u >= '0' && u <= '9') || u == ' ')
                kind = Other;
            else
                return false;
            if ((previous == Han && kind != Other) || (previous == Latin && kind == Han))
                out += u' ';
            if (kind == Han) {
                const QString *reading = readingBefore(u, text, i);
                if (!reading)
                    return false;
                out.append(reinterpret_cast<const char16_t *>(reading->constData()), size_t(reading->size()));
            } else {
                out += u;
            }
            previous = kind;
        }
        return true;
    }

    // The first character of the reading of `text` as readInto() makes it (null for an empty
    // reading), without making the rest; false when the text needs the whole transform.
    bool initialInto(const QString &text, QChar *initial)
    {
        if (!readsEveryCharacter(text))
            return false;
        if (text.isEmpty()) {
            *initial = QChar();
            return true;
        }
        const char16_t first = text.front().unicode();
        if (!isCommonHan(first)) {
            *initial = QChar(first); // Latin letters, digits and blanks read as themselves
            return true;
        }
        const QString *reading = readingBefore(first, text, 0);
        if (!reading || reading->isEmpty())
            return false; // no reading, or one that leaves the first character to a later one
        *initial = reading->front();
        return true;
    }

private:
    // Whether every character of a text is of a kind that readInto() reads itself.
    bool readsEveryCharacter(const QString &text) const
    {
        for (const QChar c : text) {
            const char16_t u = c.unicode();
            const bool own = isCommonHan(u) ? !m_wordCharacters[u - kFirstHan]
                                            : (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == ' ';
            if (!own)
                return false;
        }
        return true;
    }

    static constexpr char16_t kFirstHan = 0x4E00;
    static constexpr char16_t kLastHan = 0x9FFF;
    static constexpr size_t kHanCount = kLastHan - kFirstHan + 1;

    static bool isCommonHan(char16_t u) { return u >= kFirstHan && u <= kLastHan; }

    ReadingCache()
        : m_wordCharacters(kHanCount, false)
        , m_hasContextReading(kHanCount, false)
        , m_readings(new std::atomic<const QString *>[kHanCount])
    {
        for (size_t i = 0; i < kHanCount; ++i)
            m_readings[i].store(nullptr, std::memory_order_relaxed);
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
        static const QRegularExpression contextRule(QStringLiteral("^\\{(.)\\}' '\\?(.) > [^;]+;$"));
        const QStringList lines = fromIcu(text).split(QLatin1Char('\n'));
        for (const QString &line : lines) {
            if (line.startsWith(QLatin1Char('[')) || line.startsWith(QLatin1String("::")))
                continue;
            const QRegularExpressionMatch match = contextRule.match(line);
            if (match.hasMatch()) {
                const char16_t first = match.captured(1).at(0).unicode();
                const char16_t next = match.captured(2).at(0).unicode();
                const QString pair = QString(QChar(first)) + QChar(next);
                m_contextReadings[first].append({next, readWhole(pair).section(QLatin1Char(' '), 0, 0)});
                if (isCommonHan(first))
                    m_hasContextReading[first - kFirstHan] = true;
                continue;
            }
            const QString left = line.section(QLatin1Char('>'), 0, 0);
            for (const QChar c : left) {
                if (isCommonHan(c.unicode()))
                    m_wordCharacters[c.unicode() - kFirstHan] = true;
            }
        }
    }

    ~ReadingCache()
    {
        for (size_t i = 0; i < kHanCount; ++i)
            delete m_readings[i].load(std::memory_order_relaxed);
    }

    // Null when the transform failed.
    const QString *readingBefore(char16_t character, const QString &text, qsizetype position)
    {
        if (m_hasContextReading[character - kFirstHan]) {
            const auto &rules = m_contextReadings[character];
            qsizetype next = position + 1;
            if (next < text.size() && text.at(next) == QLatin1Char(' '))
                ++next;
            if (next < text.size()) {
                for (const auto &rule : rules) {
                    if (text.at(next).unicode() == rule.first)
                        return &rule.second;
                }
            }
        }
        return readingOf(character);
    }

    // Each character's reading is made once and then read without a lock; when two threads make
    // the same reading at once, the first one stored is kept.
    const QString *readingOf(char16_t character)
    {
        std::atomic<const QString *> &slot = m_readings[character - kFirstHan];
        if (const QString *known = slot.load(std::memory_order_acquire))
            return known;
        const QString reading = readWhole(QString(QChar(character)));
        if (reading.isNull())
            return nullptr;
        auto *made = new QString(reading);
        const QString *expected = nullptr;
        if (slot.compare_exchange_strong(expected, made, std::memory_order_acq_rel))
            return made;
        delete made;
        return expected;
    }

    std::vector<bool> m_wordCharacters;
    std::vector<bool> m_hasContextReading;
    // Filled while the constructor runs, read only afterwards.
    QHash<char16_t, QList<QPair<char16_t, QString>>> m_contextReadings;
    std::unique_ptr<std::atomic<const QString *>[]> m_readings;
};

// The reading of a text into `out` (replaced); false when the transform failed.
bool readInto(const QString &text, std::u16string &out)
{
    if (!icuTools().reading)
        return false;
    out.clear();
    if (ReadingCache::shared().readInto(text, out))
        return true;
    const QString whole = readWhole(text);
    out.assign(reinterpret_cast<const char16_t *>(whole.constData()), size_t(whole.size()));
    return !whole.isNull();
}

QString toQString(const std::u16string &text)
{
    return QString(reinterpret_cast<const QChar *>(text.data()), qsizetype(text.size()));
}

char16_t upper(char16_t c)
{
    if (c < 0x80)
        return c >= u'a' && c <= u'z' ? char16_t(c - (u'a' - u'A')) : c;
    return QChar(c).toUpper().unicode();
}

QStringList syllables(const QString &reading)
{
    return reading.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

QString applyReplacements(QString text, const QList<PinyinSorter::Replacement> &replacements)
{
    for (const PinyinSorter::Replacement &replacement : replacements) {
        // Looking first is cheaper than replace(), which prepares a search table on every call.
        if (!replacement.from.isEmpty() && text.contains(replacement.from))
            text.replace(replacement.from, replacement.to);
    }
    return text;
}

// The sort key of a name into `key` (replaced); false when the transform failed. The buffers of
// a thread are reused from name to name.
bool sortKeyInto(const QString &name, const Settings &settings, std::u16string &key)
{
    thread_local std::u16string reading;
    const bool initials = settings.mode == PinyinSorter::Initials;
    if (!readInto(applyReplacements(initials ? name.toUpper() : name, settings.replacements), reading))
        return false;
    // Initials: the first letter of each syllable, or the whole syllable when it does not begin
    // with a lower-case letter. Full pinyin: the syllables without blanks.
    key.clear();
    bool atSyllableStart = true;
    bool takeWhole = false;
    for (const char16_t c : reading) {
        if (c == u' ') {
            atSyllableStart = true;
            continue;
        }
        if (atSyllableStart) {
            takeWhole = !initials || !QChar(c).isLower();
            key += upper(c);
            atSyllableStart = false;
        } else if (takeWhole) {
            key += upper(c);
        }
    }
    return true;
}

// A null key means the transform failed.
QString sortKeyWith(const QString &name, const Settings &settings)
{
    std::u16string key;
    if (!sortKeyInto(name, settings, key))
        return QString();
    return key.empty() ? QString(QLatin1String("")) : toQString(key);
}

// Orders exactly as the collator's comparison does. Most keys fit the string's own storage.
std::string collationKey(const icu::Collator &collator, const std::u16string &text)
{
    const icu::UnicodeString source(false, text.data(), int32_t(text.size()));
    uint8_t buffer[256];
    const int32_t length = collator.getSortKey(source, buffer, int32_t(sizeof buffer));
    if (length <= int32_t(sizeof buffer))
        return std::string(reinterpret_cast<const char *>(buffer), size_t(length));
    std::string key(size_t(length), '\0');
    collator.getSortKey(source, reinterpret_cast<uint8_t *>(key.data()), length);
    return key;
}

bool beginsWithLetter(const std::u16string &key)
{
    return !key.empty() && key.front() >= u'A' && key.front() <= u'Z';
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
        // Empty for "#", which comes first.
        std::string collationKey;
    };
    std::vector<Entry> entries;
    entries.reserve(size_t(texts.size()));
    std::u16string key;
    for (int i = 0; i < texts.size(); ++i) {
        if (!sortKeyInto(texts.at(i), settings, key))
            return grouping;
        if (beginsWithLetter(key))
            entries.push_back({i, QChar(key.front()), collationKey(*collator, key)});
        else
            entries.push_back({i, QLatin1Char('#'), std::string()});
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry &a, const Entry &b) { return a.collationKey < b.collationKey; });
    QChar title;
    for (const Entry &entry : entries) {
        if (grouping.titles.isEmpty() || entry.title != title) {
            title = entry.title;
            grouping.titles.append(QString(title));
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
    std::u16string reading;
    if (!readInto(text, reading))
        return QString();
    return reading.empty() ? QString(QLatin1String("")) : toQString(reading); // empty is a reading, not a failure
}

QChar PinyinSorter::readingInitial(const QString &text)
{
    if (!icuTools().reading)
        return QChar();
    QChar initial;
    if (ReadingCache::shared().initialInto(text, &initial))
        return initial;
    thread_local std::u16string reading;
    if (!readInto(text, reading) || reading.empty())
        return QChar();
    return QChar(reading.front());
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
    GlobalQueue::asyncThen(context, [texts, settings] {
        Grouping grouping = groupWith(texts, settings);
        if (!grouping.ok)
            Log::write(QStringLiteral("PinyinSorter: grouping of %1 texts failed").arg(texts.size()));
        return grouping;
    }, [done](const Grouping &grouping) {
        if (done)
            done(grouping);
    });
}

} // namespace platform
