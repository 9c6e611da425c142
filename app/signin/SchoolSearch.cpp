#include "app/signin/SchoolSearch.h"

#include "platform/kits/PinyinSorter.h"

namespace {

// The initial of a name in its search key: the first letter of its reading, except that names
// beginning with 长 or 厦 take "c" and "x" (the transform reads them zhang and sha, parents look
// for them under c and x); none when the name has no reading.
QChar initialOf(const QString &name)
{
    const QChar readingInitial = platform::PinyinSorter::readingInitial(name);
    if (readingInitial.isNull())
        return QChar();
    if (name.startsWith(QChar(0x957F))) // 长
        return QLatin1Char('c');
    if (name.startsWith(QChar(0x53A6))) // 厦
        return QLatin1Char('x');
    return readingInitial;
}

// The search key without the syllable arrangements: "#", the initial, ",#", the name.
void appendKey(QString &key, const QString &name, QChar initial)
{
    key += QLatin1Char('#');
    if (!initial.isNull())
        key += initial;
    key += QLatin1String(",#");
    key += name;
}

// The search keys ("#", the initial, ",#", the name) that contain one text, letter case ignored,
// told without making the keys: the text lies in the name, or starts in the key's head and runs
// on into the name. For lists whose keys are not made yet.
class KeyMatcher
{
public:
    explicit KeyMatcher(const QString &text)
        : m_folded(text.toCaseFolded())
        // Only a text that can reach the initial's place in the head needs the name's initial.
        , m_needsInitial(m_folded.size() == 1 || m_folded.startsWith(QLatin1Char('#'))
                         || (m_folded.size() > 1 && m_folded.at(1) == QLatin1Char(',')))
    {
    }

    bool matches(const QString &name) const
    {
        if (m_folded.isEmpty() || nameContains(name))
            return true;
        // A stand-in that no text reaches when the initial does not matter.
        return headMatches(name, m_needsInitial ? initialOf(name) : QChar(0xFFFF));
    }

private:
    static char16_t folded(char16_t c)
    {
        if (c < 0x80)
            return c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c;
        // Chinese characters have no case.
        if (c >= 0x4E00 && c <= 0x9FFF)
            return c;
        return QChar::toCaseFolded(c);
    }

    // QString::contains(text, Qt::CaseInsensitive), with Qt's comparison only where a character
    // folds to the text's first one: most names hold no letter that has a case.
    bool nameContains(const QString &name) const
    {
        const char16_t first = m_folded.at(0).unicode();
        const QStringView view(name);
        for (qsizetype i = 0; i + m_folded.size() <= view.size(); ++i) {
            if (folded(view.at(i).unicode()) == first && view.sliced(i).startsWith(m_folded, Qt::CaseInsensitive))
                return true;
        }
        return false;
    }

    bool headMatches(const QString &name, QChar initial) const
    {
        QChar head[4];
        qsizetype headSize = 0;
        head[headSize++] = QLatin1Char('#');
        if (!initial.isNull())
            head[headSize++] = initial;
        head[headSize++] = QLatin1Char(',');
        head[headSize++] = QLatin1Char('#');
        for (qsizetype start = 0; start < headSize; ++start) {
            if (m_folded.size() > headSize - start + name.size())
                break;
            qsizetype i = 0;
            for (; i < m_folded.size(); ++i) {
                const qsizetype at = start + i;
                const QChar c = at < headSize ? head[at] : name.at(at - headSize);
                if (folded(c.unicode()) != m_folded.at(i).unicode())
                    break;
            }
            if (i == m_folded.size())
                return true;
        }
        return false;
    }

    QString m_folded;
    bool m_needsInitial;
};

} // namespace

QString SchoolSearch::transformToPinyin(const QString &name, bool quanPin)
{
    QString key(QLatin1String(""));
    if (quanPin) {
        const QStringList syllables = platform::PinyinSorter::transliterate(name).split(QLatin1Char(' '));
        for (int i = 0; i < syllables.size(); ++i) {
            for (int j = 0; j < syllables.size(); ++j) {
                if (j == i)
                    key += QLatin1Char('#');
                key += syllables.at(j);
            }
            key += QLatin1Char(',');
        }
    }
    // Only the reading's first character is needed beyond the arrangements.
    key.reserve(key.size() + name.size() + 4);
    appendKey(key, name, initialOf(name));
    return key;
}

QStringView SchoolSearch::Keys::key(int section, int row) const
{
    const QList<qsizetype> &sectionEnds = ends.at(section);
    const qsizetype start = row > 0 ? sectionEnds.at(row - 1) : 0;
    return QStringView(texts.at(section)).sliced(start, sectionEnds.at(row) - start);
}

SchoolSearch::Keys SchoolSearch::keysOf(const Sections &sections)
{
    Keys keys;
    keys.texts.reserve(sections.size());
    keys.ends.reserve(sections.size());
    for (const QList<DataModel> &section : sections) {
        qsizetype size = 0;
        for (const DataModel &record : section)
            size += record.aName.size() + 4;
        QString text;
        text.reserve(size);
        QList<qsizetype> ends;
        ends.reserve(section.size());
        for (const DataModel &record : section) {
            appendKey(text, record.aName, initialOf(record.aName));
            ends.append(text.size());
        }
        QString folded = std::move(text).toCaseFolded();
        if (folded.size() != (ends.isEmpty() ? 0 : ends.constLast())) {
            // A fold that changed a length: each key is folded on its own.
            folded.clear();
            for (int row = 0; row < section.size(); ++row) {
                folded += transformToPinyin(section.at(row).aName).toCaseFolded();
                ends[row] = folded.size();
            }
        }
        keys.texts.append(std::move(folded));
        keys.ends.append(std::move(ends));
    }
    return keys;
}

SchoolSearch::Result SchoolSearch::filter(const Sections &sections, const QStringList &titles,
                                          const QString &text, const Keys *keys)
{
    Result result;
    // Given keys are already case-folded, so one fold of the text replaces a case-insensitive
    // comparison per record.
    const QString folded = text.toCaseFolded();
    const KeyMatcher matcher(text);
    for (int i = 0; i < sections.size(); ++i) {
        // A section without matches leaves its empty list for the next section to fill.
        if (result.sections.isEmpty() || !result.sections.constLast().isEmpty())
            result.sections.append(QList<DataModel>());
        const QList<DataModel> &section = sections.at(i);
        const QString title = titles.value(i);
        // Keys made for another list are not used.
        const bool keyed = keys && i < keys->ends.size() && keys->ends.at(i).size() == section.size();
        for (int row = 0; row < section.size(); ++row) {
            const DataModel &record = section.at(row);
            // Without the list's keys (not made yet) each key is matched without being made.
            const bool found = keyed ? keys->key(i, row).contains(folded) : matcher.matches(record.aName);
            if (!found)
                continue;
            result.sections.last().append(record);
            if (result.titles.isEmpty() || result.titles.constLast() != title)
                result.titles.append(title);
        }
    }
    if (!result.sections.isEmpty() && result.sections.constLast().isEmpty())
        result.sections.removeLast();
    return result;
}
