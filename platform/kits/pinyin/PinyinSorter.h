#pragma once

#include <QList>
#include <QObject>
#include <QStringList>
#include <functional>
#include <type_traits>

namespace platform {

// Sorting and grouping of names by their Mandarin reading, with ICU: the "Han-Latin" transform
// (tone marks then removed, so 安 reads "an") and a root collator with numeric ordering.
//
// Sort keys depend on the shared sort mode and the shared replacement table, read when a
// grouping starts:
//   - FullPinyin: the whole reading without blanks, upper-cased ("北京" -> "BEIJING");
//   - Initials: the first letter of each syllable, upper-cased ("北京" -> "BJ"); a syllable that
//     does not begin with a lower-case letter (Latin text, digits) is taken whole. The name is
//     upper-cased before the replacements and the transform.
// The replacements (text -> text, applied in order before the transform) let a caller correct
// readings the transform gets wrong for its data. A key that does not begin with a letter A to
// Z becomes "#"; grouped records go to one section per first letter, "#" first, then A to Z,
// ordered by key with stable ties.
class PinyinSorter
{
public:
    enum SortMode { FullPinyin = 0, Initials = 1 };
    struct Replacement
    {
        QString from;
        QString to;
    };
    struct Grouping
    {
        bool ok = false;                 // false when ICU could not provide its transform
        QStringList titles;              // "#", "A" ... "Z", only those with records
        QList<QList<int>> sections;      // indices into the grouped list, per title
    };

    static void setSortMode(SortMode mode);
    static SortMode sortMode();
    static void setReplacements(const QList<Replacement> &replacements);
    static QList<Replacement> replacements();

    // The reading of a text: "Han-Latin" with the tone marks removed ("北京一中" ->
    // "bei jing yi zhong"); text that is not Han passes unchanged. A null text when ICU fails.
    // Each character is transformed once per run and then remembered (the results equal those of
    // transliterateWhole(), which runs the transform over the whole text every time).
    static QString transliterate(const QString &text);
    static QString transliterateWhole(const QString &text);
    // The first character of transliterate(text), mostly without reading the rest of the text;
    // a null character when the reading is empty or ICU fails.
    static QChar readingInitial(const QString &text);
    // Search keys of a name: the whole reading without blanks ("beijingyizhong") and the first
    // letter of each syllable ("bjyz"), both in lower case.
    static QString fullPinyin(const QString &name);
    static QString initials(const QString &name);

    // The sort key of a name under the shared settings.
    static QString sortKey(const QString &name);

    // Groups texts synchronously, on the calling thread (any thread).
    static Grouping group(const QStringList &texts);

    // Groups texts on a background thread (GlobalQueue) and reports on the main thread,
    // unless `context` is destroyed first.
    static void groupInBackground(const QStringList &texts, QObject *context,
                                  std::function<void(const Grouping &grouping)> done);

    // Sorts and groups records by a text of each (textOf(record)), in the background; `done`
    // receives on the main thread the success flag, the section titles and the section lists.
    template <typename Record, typename TextOf>
    static void sortAndGroup(QList<Record> records, TextOf textOf, QObject *context,
                             std::type_identity_t<std::function<void(bool ok, const QStringList &titles,
                                                const QList<QList<Record>> &sections)>> done)
    {
        QStringList texts;
        texts.reserve(records.size());
        for (const Record &record : std::as_const(records))
            texts.append(textOf(record));
        groupInBackground(texts, context, [records = std::move(records), done](const Grouping &grouping) mutable {
            done(grouping.ok, grouping.titles, takeSections(records, grouping));
        });
    }

    // The records cut into the grouping's sections. Records are moved out of the list, so a list
    // that is not shared is taken apart without copying a record.
    template <typename Record>
    static QList<QList<Record>> takeSections(QList<Record> &records, const Grouping &grouping)
    {
        QList<QList<Record>> sections;
        sections.reserve(grouping.sections.size());
        for (const QList<int> &indices : grouping.sections) {
            QList<Record> section;
            section.reserve(indices.size());
            for (int index : indices)
                section.append(std::move(records[index]));
            sections.append(std::move(section));
        }
        return sections;
    }
};

} // namespace platform
