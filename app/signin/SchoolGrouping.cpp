/*
 * Sorts and groups school records by the pinyin initial of their names. group moves the records
 * into a background task that calls groupNow, then hands the outcome to done through the context
 * object. groupNow sets the shared sorter's mode and replacements on every call, groups the names,
 * and builds the search keys from the names and the index groups. Only then does it split the
 * records into sections. A failure empties the titles and sections and reports false.
 */
#include "app/signin/SchoolGrouping.h"

#include "platform/foundation/GlobalQueue.h"
#include "platform/foundation/Log.h"
#include "platform/kits/pinyin/PinyinSorter.h"

using platform::PinyinSorter;

void SchoolGrouping::configureSorter()
{
    // These settings are static on the sorter and shared by every caller, so each grouping sets
    // them again before use.
    PinyinSorter::setSortMode(PinyinSorter::Initials);
    PinyinSorter::setReplacements({{QStringLiteral("重庆"), QStringLiteral("CQ")},
                                   {QStringLiteral("厦门"), QStringLiteral("XM")},
                                   {QStringLiteral("长"), QStringLiteral("C")},
                                   {QStringLiteral("沈"), QStringLiteral("S")}});
}

void SchoolGrouping::group(QList<DataModel> records, QObject *context, Done done)
{
    struct Grouped
    {
        bool ok = false;
        QStringList titles;
        Sections sections;
        SchoolSearch::Keys keys;
    };
    // The records are moved into the task and moved on from there, so the list is never copied.
    platform::GlobalQueue::asyncThen(context, [records = std::move(records)]() mutable {
        Grouped grouped;
        grouped.ok = groupNow(std::move(records), &grouped.titles, &grouped.sections, &grouped.keys);
        if (!grouped.ok)
            platform::log(QStringLiteral("SchoolGrouping: the school list could not be grouped"));
        return grouped;
    }, [done = std::move(done)](const Grouped &grouped) {
        // An empty callback is skipped, and the grouping result is discarded.
        if (done)
            done(grouped.ok, grouped.titles, grouped.sections, grouped.keys);
    });
}

bool SchoolGrouping::groupNow(QList<DataModel> records, QStringList *titles, Sections *sections, SchoolSearch::Keys *keys)
{
    configureSorter();
    QStringList names;
    names.reserve(records.size());
    for (const DataModel &record : std::as_const(records))
        names.append(record.aName);
    const PinyinSorter::Grouping grouping = PinyinSorter::group(names);
    // The outputs are cleared before the failure check, so a failed grouping leaves empty titles
    // and sections behind. Any keys passed in are left untouched.
    titles->clear();
    sections->clear();
    if (!grouping.ok)
        return false;
    *titles = grouping.titles;
    // The keys come from the names and the index groups alone, so they are made before the records
    // are split into sections.
    if (keys)
        *keys = SchoolSearch::keysOf(names, grouping.sections);
    *sections = PinyinSorter::takeSections(records, grouping);
    return true;
}
