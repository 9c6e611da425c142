#pragma once

#include "app/signin/SchoolModel.h"

#include <QList>
#include <QString>
#include <QVariant>

// A school as the school list shows, sorts, searches and hands it back to the sign-in screen.
// The name and addresses are texts (a number from the portal becomes its decimal text, anything
// else that is not a text stays null); the local mark is passed on exactly as it came.
class DataModel
{
public:
    static DataModel fromSchool(const SchoolModel &school);
    // The records of a school list reply's "list", in order: one SchoolModel per entry, then
    // one DataModel per SchoolModel. Entries that are not dictionaries are skipped (logged).
    static QList<DataModel> recordsFromList(const QVariant &list);

    QString aName;
    QString aSiteCode;
    QVariant isLocal;
    QString url;
    QString url_kp;
    QString site_id;
};
