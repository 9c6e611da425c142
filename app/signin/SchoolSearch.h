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

    // Every record's search key, case-folded, made once per list. A section's keys lie one after
    // the other in one text, so that making them costs no allocation per record.
    struct Keys
    {
        QList<QString> texts;           // per section, its keys one after the other
        QList<QList<qsizetype>> ends;   // per section, where each record's key ends in its text
        QStringView key(int section, int row) const;
    };

    // The search key of a name: "#", the initial of its reading, ",", "#" and the name itself
    // ("北京一中" -> "#b,#北京一中"). Names beginning with 长 or 厦 take "c" and "x", whatever the
    // transform reads. With quanPin, every syllable arrangement "#abcd,ab#cd," comes first.
    static QString transformToPinyin(const QString &name, bool quanPin = false);

    // The records whose search key contains `text` (letter case ignored), by section. Without
    // the list's `keys` each record's key is matched without being made.
    static Result filter(const Sections &sections, const QStringList &titles, const QString &text,
                         const Keys *keys = nullptr);

    // The keys of every record, parallel to `sections`.
    static Keys keysOf(const Sections &sections);
    // The same keys of a list still in the order it came (`names`), cut into the sections that
    // list the names' positions. Cheaper for a list just grouped: its names are read in the order
    // they lie in memory.
    static Keys keysOf(const QStringList &names, const QList<QList<int>> &sections);
};
