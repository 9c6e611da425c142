#include "app/signin/SchoolGrouping.h"

#include "platform/foundation/GlobalQueue.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/MainQueue.h"
#include "platform/kits/pinyin/PinyinSorter.h"

#include <QPointer>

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
    const bool hasContext = context != nullptr;
    const QPointer<QObject> guard(context);
    platform::GlobalQueue::async([records = std::move(records), hasContext, guard, done = std::move(done)]() mutable {
        QStringList titles;
        Sections sections;
        SchoolSearch::Keys keys;
        const bool ok = groupNow(std::move(records), &titles, &sections, &keys);
        if (!ok)
            platform::log(QStringLiteral("SchoolGrouping: the school list could not be grouped"));
        platform::MainQueue::async([ok, titles = std::move(titles), sections = std::move(sections),
                                    keys = std::move(keys), hasContext, guard, done] {
            if (hasContext && !guard)
                return;
            if (done)
                done(ok, titles, sections, keys);
        });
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
    titles->clear();
    sections->clear();
    if (!grouping.ok)
        return false;
    *titles = grouping.titles;
    if (keys)
        *keys = SchoolSearch::keysOf(names, grouping.sections);
    *sections = PinyinSorter::takeSections(records, grouping);
    return true;
}
