#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QVariantMap>

namespace portalsim {

// The schools of the local portal: every city of data/schools.json combined with every school
// kind ("北京" + "第一中学"), a few of them running their own deployment.
class SchoolDirectory
{
public:
    struct School
    {
        QString name;
        QString siteCode;   // city code + kind number, "bj01"
        QString siteId;     // "10001"
        bool local = false;
        QString city;
        QString province;
    };

    SchoolDirectory();

    const QList<School> &schools() const { return m_schools; }
    const School *bySiteCode(const QString &siteCode) const;
    const School *bySiteId(const QString &siteId) const;

    // One entry of the school-list reply, addresses under baseUrl ("http://127.0.0.1:<port>/").
    QVariantMap entry(const School &school, const QString &baseUrl) const;
    // The data of the school-list reply: the content roots and "list".
    QVariantMap listData(const QString &baseUrl) const;
    // The data of the region-tree reply: provinces, their cities and the cities' schools (school
    // entries as in the list), in the order of data/schools.json; a few cities have no school.
    QVariantList regionTree(const QString &baseUrl) const;

private:
    QList<School> m_schools;
    // Province and city of every city, schools or not, in file order.
    QList<QPair<QString, QString>> m_regions;
};

} // namespace portalsim
