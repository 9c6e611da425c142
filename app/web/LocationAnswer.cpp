/*
 * Builds the text a page receives for a location request and logs each step. text takes the
 * optional fix, address parts and error; address joins the parts through partOrNull, and bounded
 * cuts every outside text to the part limit. Without a fix, "data" is an empty object rather than
 * holding null members.
 */
#include "app/web/LocationAnswer.h"

#include "platform/foundation/Log.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Every text from outside is cut to the geocoder's part limit, so that the answer and its log
// line stay a few kilobytes whatever the parts hold.
QString bounded(const QString &text)
{
    constexpr qsizetype limit = platform::ReGeocode::MaximumPartLength;
    if (text.size() <= limit)
        return text;
    // A cut that would end on a high surrogate drops it too, so no half pair is left: with a limit
    // of 100 and a high surrogate at index 99, 99 characters are kept.
    const qsizetype length = text.at(limit - 1).isHighSurrogate() ? limit - 1 : limit;
    platform::log(QStringLiteral("onGetBDLocation: a text of %1 characters cut to %2").arg(text.size()).arg(length));
    return text.left(length);
}

QString partOrNull(const QString &part)
{
    return part.isNull() ? QStringLiteral("(null)") : bounded(part);
}

QString coordinate(double degrees)
{
    // Always six decimals: 31.2 becomes "31.200000".
    return QString::asprintf("%.6f", degrees);
}

} // namespace

QString LocationAnswer::address(const std::optional<platform::ReGeocode> &regeocode)
{
    // A missing geocode gives all-null parts, so the address becomes six "(null)" texts run
    // together.
    const platform::ReGeocode parts = regeocode.value_or(platform::ReGeocode{});
    QString joined;
    for (const QString &part : {parts.country, parts.province, parts.city, parts.district, parts.street, parts.AOIName})
        joined += partOrNull(part);
    // Blanks are removed after joining, so blanks inside a part's own text go as well.
    return joined.remove(u' ');
}

QString LocationAnswer::text(const std::optional<platform::Location> &location,
                             const std::optional<platform::ReGeocode> &regeocode,
                             const std::optional<platform::Error> &error)
{
    QString msg = QStringLiteral("获取成功");
    if (error) {
        // An error replaces the success message; the error code and its cut description stand in
        // msg.
        msg = QStringLiteral("locError:{%1 - %2};").arg(error->code()).arg(bounded(error->localizedDescription()));
        platform::log(msg);
    }
    QJsonObject data;
    if (location) {
        platform::log(QStringLiteral("当前位置信息：经纬度：%1,%2").arg(coordinate(location->latitude), coordinate(location->longitude)));
        data.insert(QStringLiteral("latitude"), coordinate(location->latitude));
        data.insert(QStringLiteral("lontitude"), coordinate(location->longitude));
        data.insert(QStringLiteral("addr"), address(regeocode));
    }
    // 200 when either a geocode or a fix came, so a fix together with an error still answers 200
    // with the error in msg; -1 only when neither came.
    const qint64 code = (regeocode || location) ? 200 : -1;
    // "code" is written as text, "200" or "-1", not as a number.
    const QJsonObject answer{
        {QStringLiteral("code"), QString::number(code)},
        {QStringLiteral("msg"), msg},
        {QStringLiteral("data"), data},
    };
    const QString json = QString::fromUtf8(QJsonDocument(answer).toJson(QJsonDocument::Indented));
    platform::log(QStringLiteral("onGetBDLocation: %1").arg(json));
    return json;
}
