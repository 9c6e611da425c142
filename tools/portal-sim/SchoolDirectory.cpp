/*
 * Builds the local portal's school list once, from a JSON resource, and serves it as reply data.
 * The constructor crosses each city with each school kind in file order, numbering schools as it
 * goes. It records every city's province and name in m_regions, including cities listed without
 * schools. Lookups search m_schools linearly; entry() turns one school into a reply map that both
 * listData() and regionTree() reuse, so the list and the tree show identical entries.
 */
#include "tools/portal-sim/SchoolDirectory.h"

#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace portalsim {

SchoolDirectory::SchoolDirectory()
{
    QFile file(QStringLiteral(":/portal-sim/data/schools.json"));
    // If the resource cannot be read, the parsed object is empty and the directory ends with no
    // schools and no regions.
    file.open(QIODevice::ReadOnly);
    const QJsonObject data = QJsonDocument::fromJson(file.readAll()).object();
    const QJsonArray cities = data.value(QStringLiteral("cities")).toArray();
    const QJsonArray kinds = data.value(QStringLiteral("kinds")).toArray();
    // Defaults apply when the file omits the keys: with 8 and 3, the fourth kind is local in
    // cities 0, 8, 16 and so on.
    const int localEvery = data.value(QStringLiteral("localEvery")).toInt(8);
    const int localKind = data.value(QStringLiteral("localKind")).toInt(3);

    for (int c = 0; c < cities.size(); ++c) {
        const QJsonObject city = cities[c].toObject();
        m_regions.append({city.value(QStringLiteral("province")).toString(), city.value(QStringLiteral("name")).toString()});
        for (int k = 0; k < kinds.size(); ++k) {
            School school;
            school.name = city.value(QStringLiteral("name")).toString() + kinds[k].toString();
            // The kind's 1-based index is padded to two digits: city code "bj" with k = 0 gives
            // "bj01", and k = 11 gives "bj12".
            school.siteCode = city.value(QStringLiteral("code")).toString() + QStringLiteral("%1").arg(k + 1, 2, 10, QLatin1Char('0'));
            // Ids run on across cities in build order, so the first school is 10001 and the fifth
            // is 10005.
            school.siteId = QString::number(10001 + m_schools.size());
            school.local = k == localKind && c % localEvery == 0;
            // Taken from the region just appended for this city.
            school.city = m_regions.last().second;
            school.province = m_regions.last().first;
            m_schools.append(school);
        }
    }
    // Listed only as regions, these cities appear in the tree with no children.
    for (const QJsonValue &empty : data.value(QStringLiteral("citiesWithoutSchools")).toArray()) {
        const QJsonObject city = empty.toObject();
        m_regions.append({city.value(QStringLiteral("province")).toString(), city.value(QStringLiteral("name")).toString()});
    }
}

// Returns the first match or null; the pointer stays valid for the directory's life, since nothing
// changes m_schools after construction.
const SchoolDirectory::School *SchoolDirectory::bySiteCode(const QString &siteCode) const
{
    for (const School &school : m_schools) {
        if (school.siteCode == siteCode)
            return &school;
    }
    return nullptr;
}

const SchoolDirectory::School *SchoolDirectory::bySiteId(const QString &siteId) const
{
    for (const School &school : m_schools) {
        if (school.siteId == siteId)
            return &school;
    }
    return nullptr;
}

QVariantMap SchoolDirectory::entry(const School &school, const QString &baseUrl) const
{
    // The portal is not consistent about the local mark: texts mostly, a number now and then.
    const QVariant isLocal = school.local ? QVariant(QStringLiteral("1"))
        : (school.siteId.toInt() % 5 == 0 ? QVariant(0) : QVariant(QStringLiteral("0")));
    return {
        {QStringLiteral("full_name"), school.name},
        {QStringLiteral("site_code"), school.siteCode},
        {QStringLiteral("site_id"), school.siteId},
        {QStringLiteral("is_local"), isLocal},
        {QStringLiteral("url"), school.local ? baseUrl + QStringLiteral("local/") + school.siteCode : QString()},
        {QStringLiteral("url_kp"), school.local ? baseUrl + QStringLiteral("localkp/") + school.siteCode : QString()},
        {QStringLiteral("regions_id"), school.siteCode.left(school.siteCode.size() - 2)},
        {QStringLiteral("ver"), QStringLiteral("1")},
    };
}

QVariantMap SchoolDirectory::listData(const QString &baseUrl) const
{
    QVariantList list;
    for (const School &school : m_schools)
        list.append(entry(school, baseUrl));
    const QString cdn = baseUrl + QStringLiteral("cdn/");
    return {
        {QStringLiteral("terminal_cdn"), cdn + QStringLiteral("terminal/")},
        {QStringLiteral("cz_cdn"), cdn + QStringLiteral("growth/")},
        {QStringLiteral("base_cdn"), cdn + QStringLiteral("base/")},
        {QStringLiteral("register_cdn"), cdn + QStringLiteral("register/")},
        {QStringLiteral("zzcz_cdn"), cdn + QStringLiteral("zzcz/")},
        {QStringLiteral("kp_cdn"), cdn + QStringLiteral("kp/")},
        {QStringLiteral("list"), list},
    };
}

QVariantList SchoolDirectory::regionTree(const QString &baseUrl) const
{
    QStringList provinces;
    QHash<QString, QStringList> citiesOf;
    // Provinces keep the order of their first appearance; their cities keep m_regions order.
    for (const auto &[province, city] : m_regions) {
        if (!provinces.contains(province))
            provinces.append(province);
        citiesOf[province].append(city);
    }
    QVariantList tree;
    for (const QString &province : std::as_const(provinces)) {
        QVariantList cities;
        for (const QString &city : citiesOf.value(province)) {
            QVariantList schools;
            for (const School &school : m_schools) {
                if (school.province == province && school.city == city)
                    schools.append(entry(school, baseUrl));
            }
            cities.append(QVariantMap{{QStringLiteral("name"), city}, {QStringLiteral("children"), schools}});
        }
        tree.append(QVariantMap{{QStringLiteral("name"), province}, {QStringLiteral("children"), cities}});
    }
    return tree;
}

} // namespace portalsim
