#pragma once

#include "app/signin/DataModel.h"
#include "app/signin/SchoolSearch.h"

#include <QObject>
#include <QStringList>
#include <functional>

// Groups the school list by the pinyin initials of the names, "#" first and then A to Z, with
// the readings this application corrects: 重庆 -> CQ, 厦门 -> XM, 长 -> C and 沈 -> S.
class SchoolGrouping
{
public:
    using Sections = QList<QList<DataModel>>;
    // The list's search keys come with its sections, so that a keystroke right after the list
    // shows never scans the records without them.
    using Done = std::function<void(bool ok, const QStringList &titles, const Sections &sections,
                                    const SchoolSearch::Keys &keys)>;

    // Sets the shared sorter to initials with the application's replacements.
    static void configureSorter();

    // In the background, the search keys included; `done` runs on the main thread unless
    // `context` is gone by then.
    // The records are taken apart into the sections: pass a list that is not needed afterwards
    // (moved in), so that no record is copied.
    static void group(QList<DataModel> records, QObject *context, Done done);
    // On the calling thread (benchmarks, tests); the search keys too when asked for.
    static bool groupNow(QList<DataModel> records, QStringList *titles, Sections *sections,
                         SchoolSearch::Keys *keys = nullptr);
};
