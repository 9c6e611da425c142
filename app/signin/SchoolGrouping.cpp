#include "app/signin/SchoolGrouping.h"

#include "platform/kits/PinyinSorter.h"

using platform::PinyinSorter;

void SchoolGrouping::configureSorter()
{
    PinyinSorter::setSortMode(PinyinSorter::Initials);
    PinyinSorter::setReplacements({{QStringLiteral("重庆"), QStringLiteral("CQ")},
                                   {QStringLiteral("厦门"), QStringLiteral("XM")},
                                   {QStringLiteral("长"), QStringLiteral("C")},
                                   {QStringLiteral("沈"), QStringLiteral("S")}});
}

void SchoolGrouping::group(const QList<DataModel> &records, QObject *context, Done done)
{
    configureSorter();
    PinyinSorter::sortAndGroup(records, [](const DataModel &record) { return record.aName; }, context,
                               std::move(done));
}

bool SchoolGrouping::groupNow(const QList<DataModel> &records, QStringList *titles, Sections *sections)
{
    configureSorter();
    QStringList names;
    names.reserve(records.size());
    for (const DataModel &record : records)
        names.append(record.aName);
    const PinyinSorter::Grouping grouping = PinyinSorter::group(names);
    titles->clear();
    sections->clear();
    if (!grouping.ok)
        return false;
    *titles = grouping.titles;
    for (const QList<int> &indices : grouping.sections) {
        QList<DataModel> section;
        section.reserve(indices.size());
        for (int index : indices)
            section.append(records.at(index));
        sections->append(section);
    }
    return true;
}
