#pragma once

#include <QObject>
#include <QString>

// One launch advert of the portal's "listAd4App" list.
class LaunchAdModel
{
    Q_GADGET
    Q_PROPERTY(QString img_url MEMBER img_url)
    Q_PROPERTY(QString link_url MEMBER link_url)
public:
    QString img_url;  // the image's address, often without a scheme ("//host/ad.png")
    QString link_url; // where a tap would lead
};
