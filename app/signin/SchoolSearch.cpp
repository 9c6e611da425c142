#include "app/signin/SchoolSearch.h"

#include "platform/kits/pinyin/PinyinSorter.h"

#include <algorithm>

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

// The names of a grouped list lie scattered over the heap, in the order the portal sent them,
// not in the list's order: reading them one after the other waits on memory for each. Asking for
// a name some rows ahead lets those waits overlap.
constexpr int kPrefetchDistance = 8;

void prefetchName(const QList<DataModel> &section, int row)
{
    if (row + kPrefetchDistance < section.size())
        __builtin_prefetch(section.at(row + kPrefetchDistance).aName.constData());
}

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

namespace {

// The case-folded keys of `count` names (nameAt(i) gives the i-th), one after the other in one
// text; `ends` receives where each key ends.
template <typename NameAt>
QString foldedKeys(qsizetype count, NameAt nameAt, QList<qsizetype> *ends)
{
    qsizetype size = 0;
    for (qsizetype i = 0; i < count; ++i)
        size += nameAt(i).size() + 4;
    QString text;
    text.reserve(size);
    ends->clear();
    ends->reserve(count);
    for (qsizetype i = 0; i < count; ++i) {
        const QString &name = nameAt(i);
        appendKey(text, name, initialOf(name));
        ends->append(text.size());
    }
    QString folded = std::move(text).toCaseFolded();
    if (folded.size() != (ends->isEmpty() ? 0 : ends->constLast())) {
        // A fold that changed a length: each key is folded on its own.
        folded.clear();
        for (qsizetype i = 0; i < count; ++i) {
            folded += SchoolSearch::transformToPinyin(nameAt(i)).toCaseFolded();
            (*ends)[i] = folded.size();
        }
    }
    return folded;
}

} // namespace

SchoolSearch::Keys SchoolSearch::keysOf(const Sections &sections)
{
    Keys keys;
    keys.texts.reserve(sections.size());
    keys.ends.reserve(sections.size());
    for (const QList<DataModel> &section : sections) {
        QList<qsizetype> ends;
        keys.texts.append(foldedKeys(section.size(), [&section](qsizetype row) -> const QString & {
            prefetchName(section, int(row));
            return section.at(row).aName;
        }, &ends));
        keys.ends.append(std::move(ends));
    }
    return keys;
}

SchoolSearch::Keys SchoolSearch::keysOf(const QStringList &names, const QList<QList<int>> &sections)
{
    // The names are read in the order they came, which is the order they lie in memory; their
    // keys are then copied into the sections' order out of one text.
    QList<qsizetype> nameEnds;
    const QString all = foldedKeys(names.size(), [&names](qsizetype i) -> const QString & { return names.at(i); },
                                   &nameEnds);
    const QStringView allKeys(all);
    const auto keyOf = [&](int index) {
        const qsizetype start = index > 0 ? nameEnds.at(index - 1) : 0;
        return allKeys.sliced(start, nameEnds.at(index) - start);
    };
    Keys keys;
    keys.texts.reserve(sections.size());
    keys.ends.reserve(sections.size());
    for (const QList<int> &indices : sections) {
        qsizetype size = 0;
        for (int index : indices)
            size += keyOf(index).size();
        QString text;
        text.reserve(size);
        QList<qsizetype> ends;
        ends.reserve(indices.size());
        for (int index : indices) {
            text += keyOf(index);
            ends.append(text.size());
        }
        keys.texts.append(std::move(text));
        keys.ends.append(std::move(ends));
    }
    return keys;
}

namespace {

// The rows of a section whose keys contain `folded`. The section's keys lie one after the other
// in one text, so the text is searched as a whole (a fast scan that stops only at candidates)
// rather than key by key; a find that runs over the end of its key into the next one is no match.
QList<int> keyedMatches(const SchoolSearch::Keys &keys, int section, const QString &folded)
{
    QList<int> rows;
    const QStringView text(keys.texts.at(section));
    const QList<qsizetype> &ends = keys.ends.at(section);
    qsizetype from = 0;
    auto row = ends.cbegin();
    while (row != ends.cend()) {
        const qsizetype at = text.indexOf(folded, from);
        if (at < 0)
            break;
        // The key that holds the find: the first one ending after it.
        row = std::upper_bound(row, ends.cend(), at);
        if (row == ends.cend())
            break;
        if (at + folded.size() > *row) {
            from = at + 1;
            continue;
        }
        rows.append(int(row - ends.cbegin()));
        from = *row;
        ++row;
    }
    return rows;
}

QList<int> unkeyedMatches(const QList<DataModel> &section, const KeyMatcher &matcher)
{
    QList<int> rows;
    for (int row = 0; row < section.size(); ++row) {
        prefetchName(section, row);
        if (matcher.matches(section.at(row).aName))
            rows.append(row);
    }
    return rows;
}

} // namespace

SchoolSearch::Result SchoolSearch::filter(const Sections &sections, const QStringList &titles,
                                          const QString &text, const Keys *keys)
{
    Result result;
    // Given keys are already case-folded, so one fold of the text replaces a case-insensitive
    // comparison per record.
    const QString folded = text.toCaseFolded();
    const KeyMatcher matcher(text);
    for (int i = 0; i < sections.size(); ++i) {
        const QList<DataModel> &section = sections.at(i);
        // Keys made for another list are not used; without the list's keys (not made yet) each
        // key is matched without being made.
        const bool keyed = keys && i < keys->ends.size() && keys->ends.at(i).size() == section.size();
        const QList<int> rows = keyed ? keyedMatches(*keys, i, folded) : unkeyedMatches(section, matcher);
        // Sections without matches leave no list and no title.
        if (rows.isEmpty())
            continue;
        QList<DataModel> found;
        found.reserve(rows.size());
        for (int row : rows)
            found.append(section.at(row));
        result.sections.append(std::move(found));
        result.titles.append(titles.value(i));
    }
    return result;
}
