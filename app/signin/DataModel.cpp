/*
 * Turns a school list reply into DataModel records in two passes. recordsFromList first parses
 * each dictionary entry into a SchoolModel, then fromSchool copies each one into a record. The
 * copy converts the name, site code and addresses to text and passes the local mark through
 * unchanged.
 */
#include "app/signin/DataModel.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/ValueHelpers.h"

DataModel DataModel::fromSchool(const SchoolModel &school)
{
    DataModel record;
    record.isLocal = school.is_local;
    record.url = platform::scalarText(school.url);
    record.aName = platform::scalarText(school.full_name);
    record.aSiteCode = platform::scalarText(school.site_code);
    record.url_kp = platform::scalarText(school.url_kp);
    record.site_id = platform::scalarText(school.site_id);
    return record;
}

QList<DataModel> DataModel::recordsFromList(const QVariant &list)
{
    QList<SchoolModel> schools;
    int refused = 0;
    for (const QVariant &entry : list.toList()) {
        // Skipped entries are only counted, so one log line covers them all: a list of five
        // entries, two of them strings, yields three records and a single message naming 2.
        if (!platform::isDictionary(entry)) {
            ++refused;
            continue;
        }
        schools.append(SchoolModel::initWithDictionary(entry));
    }
    if (refused > 0)
        platform::log(QStringLiteral("DataModel: %1 school entries that are not dictionaries were skipped").arg(refused));
    QList<DataModel> records;
    records.reserve(schools.size());
    for (const SchoolModel &school : std::as_const(schools))
        records.append(fromSchool(school));
    return records;
}
