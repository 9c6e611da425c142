#include "app/web/LocationAnswer.h"

#include "platform/foundation/Log.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

QString partOrNull(const QString &part)
{
    return part.isNull() ? QStringLiteral("(null)") : part;
}

QString coordinate(double degrees)
{
    return QString::asprintf("%.6f", degrees);
}

} // namespace

QString LocationAnswer::address(const std::optional<platform::ReGeocode> &regeocode)
{
    const platform::ReGeocode parts = regeocode.value_or(platform::ReGeocode{});
    QString joined;
    for (const QString &part : {parts.country, parts.province, parts.city, parts.district, parts.street, parts.AOIName})
        joined += partOrNull(part);
    return joined.remove(u' ');
}

QString LocationAnswer::text(const std::optional<platform::Location> &location,
                             const std::optional<platform::ReGeocode> &regeocode,
                             const std::optional<platform::Error> &error)
{
    QString msg = QStringLiteral("获取成功");
    if (error) {
        msg = QStringLiteral("locError:{%1 - %2};").arg(error->code()).arg(error->localizedDescription());
        platform::log(msg);
    }
    QJsonObject data;
    if (location) {
        platform::log(QStringLiteral("当前位置信息：经纬度：%1,%2").arg(coordinate(location->latitude), coordinate(location->longitude)));
        data.insert(QStringLiteral("latitude"), coordinate(location->latitude));
        data.insert(QStringLiteral("lontitude"), coordinate(location->longitude));
        data.insert(QStringLiteral("addr"), address(regeocode));
    }
    const qint64 code = (regeocode || location) ? 200 : -1;
    const QJsonObject answer{
        {QStringLiteral("code"), QString::number(code)},
        {QStringLiteral("msg"), msg},
        {QStringLiteral("data"), data},
    };
    const QString json = QString::fromUtf8(QJsonDocument(answer).toJson(QJsonDocument::Indented));
    platform::log(QStringLiteral("onGetBDLocation: %1").arg(json));
    return json;
}
