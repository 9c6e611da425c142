#pragma once

#include <QObject>
#include <QVariant>

// One school entry as the portal sends it (the school list and the region tree). The values are
// kept as they arrive: normally texts, numbers where the portal sends numbers; a missing member
// stays nil (an invalid QVariant).
class SchoolModel
{
    Q_GADGET
public:
    // A record filled from a portal entry, member for member. Nil gives an empty record; anything
    // that is not a dictionary is refused with a log line and also gives an empty record.
    static SchoolModel initWithDictionary(const QVariant &dictionary);

    QVariant full_name;
    QVariant regions_id;
    QVariant site_code;
    QVariant site_id;
    QVariant is_local;
    QVariant url;
    QVariant ver;
    QVariant url_kp;
};
