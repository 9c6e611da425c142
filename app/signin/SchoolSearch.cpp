#include "app/signin/SchoolSearch.h"

#include "platform/kits/PinyinSorter.h"

QString SchoolSearch::transformToPinyin(const QString &name, bool quanPin)
{
    const QString reading = platform::PinyinSorter::transliterate(name);
    const QStringList syllables = reading.split(QLatin1Char(' '));
    QString key(QLatin1String(""));
    if (quanPin) {
        for (int i = 0; i < syllables.size(); ++i) {
            for (int j = 0; j < syllables.size(); ++j) {
                if (j == i)
                    key += QLatin1Char('#');
                key += syllables.at(j);
            }
            key += QLatin1Char(',');
        }
    }
    // The transform reads 长 as zhang and 厦 as sha; parents look for them under c and x.
    QString initial;
    if (!reading.isEmpty()) {
        if (name.startsWith(QStringLiteral("长")))
            initial = QStringLiteral("c");
        else if (name.startsWith(QStringLiteral("厦")))
            initial = QStringLiteral("x");
        else
            initial = reading.left(1);
    }
    key += QLatin1Char('#') + initial + QStringLiteral(",#") + name;
    return key;
}

QList<QStringList> SchoolSearch::keysOf(const Sections &sections)
{
    QList<QStringList> keys;
    keys.reserve(sections.size());
    for (const QList<DataModel> &section : sections) {
        QStringList sectionKeys;
        sectionKeys.reserve(section.size());
        for (const DataModel &record : section)
            sectionKeys.append(transformToPinyin(record.aName).toCaseFolded());
        keys.append(sectionKeys);
    }
    return keys;
}

SchoolSearch::Result SchoolSearch::filter(const Sections &sections, const QStringList &titles,
                                          const QString &text, const QList<QStringList> *keys)
{
    Result result;
    // Given keys are already case-folded, so one fold of the text replaces a case-insensitive
    // comparison per record.
    const QString folded = text.toCaseFolded();
    for (int i = 0; i < sections.size(); ++i) {
        // A section without matches leaves its empty list for the next section to fill.
        if (result.sections.isEmpty() || !result.sections.constLast().isEmpty())
            result.sections.append(QList<DataModel>());
        const QList<DataModel> &section = sections.at(i);
        const QString title = titles.value(i);
        for (int row = 0; row < section.size(); ++row) {
            const DataModel &record = section.at(row);
            const bool found = keys ? keys->at(i).at(row).contains(folded)
                                    : transformToPinyin(record.aName).contains(text, Qt::CaseInsensitive);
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
