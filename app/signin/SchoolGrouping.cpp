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

void SchoolGrouping::group(QList<DataModel> records, QObject *context, Done done)
{
    configureSorter();
    PinyinSorter::sortAndGroup(std::move(records), [](const DataModel &record) { return record.aName; }, context,
                               std::move(done));
}

bool SchoolGrouping::groupNow(QList<DataModel> records, QStringList *titles, Sections *sections)
{
    configureSorter();
    QStringList names;
    names.reserve(records.size());
    for (const DataModel &record : std::as_const(records))
        names.append(record.aName);
    const PinyinSorter::Grouping grouping = PinyinSorter::group(names);
    titles->clear();
    sections->clear();
    if (!grouping.ok)
        return false;
    *titles = grouping.titles;
    *sections = PinyinSorter::takeSections(records, grouping);
    return true;
}
