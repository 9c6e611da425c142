#pragma once

#include "app/signin/DataModel.h"

#include <QList>
#include <QString>
#include <QStringList>

// The school list's search: the search key of a name and the filter run over the grouped list.
// Pure functions, safe on any thread.
class SchoolSearch
{
public:
    using Sections = QList<QList<DataModel>>;

    struct Result
    {
        Sections sections;   // only sections with matches, in the full list's order
        QStringList titles;  // their titles, same order
    };

    // The search key of a name: "#", the initial of its reading, ",", "#" and the name itself
    // ("北京一中" -> "#b,#北京一中"). Names beginning with 长 or 厦 take "c" and "x", whatever the
    // transform reads. With quanPin, every syllable arrangement "#abcd,ab#cd," comes first.
    static QString transformToPinyin(const QString &name, bool quanPin = false);

    // The records whose search key contains `text` (letter case ignored), by section. The keys
    // are computed for every record on every run unless precomputed `keys` (one list per section,
    // parallel to `sections`) are given.
    static Result filter(const Sections &sections, const QStringList &titles, const QString &text,
                         const QList<QStringList> *keys = nullptr);

    // Every record's search key, case-folded, parallel to `sections`.
    static QList<QStringList> keysOf(const Sections &sections);
};
