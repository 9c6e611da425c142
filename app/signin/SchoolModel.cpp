/*
 * Fills a SchoolModel from one portal entry by copying eight keys as raw variants, with no
 * conversion. A missing key gives an invalid variant. Nil input returns an empty record silently,
 * while any other non-dictionary input is logged and also returns an empty record.
 */
#include "app/signin/SchoolModel.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/ValueHelpers.h"

SchoolModel SchoolModel::initWithDictionary(const QVariant &dictionary)
{
    SchoolModel school;
    if (platform::isNil(dictionary))
        return school;
    if (!platform::isDictionary(dictionary)) {
        platform::log(QStringLiteral("SchoolModel: a school entry that is not a dictionary was ignored"));
        return school;
    }
    const QVariantMap entry = dictionary.toMap();
    school.full_name = entry.value(QStringLiteral("full_name"));
    school.regions_id = entry.value(QStringLiteral("regions_id"));
    school.site_code = entry.value(QStringLiteral("site_code"));
    school.site_id = entry.value(QStringLiteral("site_id"));
    school.is_local = entry.value(QStringLiteral("is_local"));
    school.url = entry.value(QStringLiteral("url"));
    school.ver = entry.value(QStringLiteral("ver"));
    school.url_kp = entry.value(QStringLiteral("url_kp"));
    return school;
}
