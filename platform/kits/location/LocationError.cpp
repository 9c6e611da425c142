/*
 * Builds location errors: each code maps to a fixed text, and make() puts that text, with any
 * detail in full-width brackets after it, into an Error of the service's domain under the
 * NSLocalizedDescription key.
 */
#include "platform/kits/location/LocationError.h"

namespace platform {

namespace {

QString textOf(LocationError::Code code)
{
    switch (code) {
    case LocationError::LocateFailed: return QStringLiteral("定位失败");
    case LocationError::ReGeocodeFailed: return QStringLiteral("逆地理编码失败");
    case LocationError::TimeOut: return QStringLiteral("请求超时");
    case LocationError::BadURL: return QStringLiteral("地址无效");
    case LocationError::CannotConnectToHost: return QStringLiteral("无法连接服务器");
    case LocationError::PrivacyNotAgreed: return QStringLiteral("未同意隐私政策，无法定位");
    case LocationError::Unknown: break;
    }
    // Reached for Unknown and for any value outside the listed codes, because the switch has no
    // default.
    return QStringLiteral("未知错误");
}

} // namespace

Error LocationError::make(Code code, const QString &detail)
{
    const QString text = detail.isEmpty() ? textOf(code) : QStringLiteral("%1（%2）").arg(textOf(code), detail);
    return Error(domain(), code, {{QStringLiteral("NSLocalizedDescription"), text}});
}

} // namespace platform
