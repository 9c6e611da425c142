/*
 * Owns the shared cookie record and keeps its three texts in keychain items under one service, one
 * account per text. The constructor creates the record as a child object, files it in the map
 * under k_HttpCookieParam and loads it at once. Later changes reach the keychain only when
 * saveHttpCookieParam is called. The current user and the account-type flag live in memory only.
 */
#include "app/session/QXShareGlobalInfo.h"

#include "app/session/HttpCookieParam.h"
#include "app/session/QXShareUserInfo.h"
#include "platform/foundation/Keychain.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/SharedInstance.h"

const QString QXShareGlobalInfo::kHttpCookieParamKey = QStringLiteral("k_HttpCookieParam");
const QString QXShareGlobalInfo::kKeychainService = QStringLiteral("com.kova.epzanqp");

namespace {

const QString kSsoCookie = QStringLiteral("SSO_COOKIE");
const QString kSessionIdCookieName = QStringLiteral("_SESSIONID_COOKIE_NAME");
const QString kClientId = QStringLiteral("ck_ClientId");

QString readItem(const QString &account)
{
    const std::optional<QByteArray> secret =
        platform::Keychain::password(QXShareGlobalInfo::kKeychainService, account);
    // A missing item reads as a null QString.
    return secret ? QString::fromUtf8(*secret) : QString();
}

void writeItem(const QString &account, const QString &value)
{
    const QString &service = QXShareGlobalInfo::kKeychainService;
    // Null deletes the item, and any other text overwrites it as UTF-8. A refused write is logged,
    // not reported to the caller.
    const bool done = value.isNull() ? platform::Keychain::remove(service, account)
                                     : platform::Keychain::setPassword(service, account, value.toUtf8());
    if (!done)
        platform::log(QStringLiteral("QXShareGlobalInfo: could not write the keychain item %1").arg(account));
}

} // namespace

QXShareGlobalInfo *QXShareGlobalInfo::sharedInstance()
{
    return platform::sharedInstance<QXShareGlobalInfo>([]() { return new QXShareGlobalInfo; });
}

QXShareGlobalInfo::QXShareGlobalInfo(QObject *parent)
    : QObject(parent)
{
    // The record is parented to this object, so it lives as long as the holder; the map holds only
    // a pointer to it.
    m_dicHttpCookieParam.insert(kHttpCookieParamKey, QVariant::fromValue(new HttpCookieParam(this)));
    loadHttpCookieParam();
}

HttpCookieParam *QXShareGlobalInfo::httpCookieParam() const
{
    // Gives null when the map no longer has the entry or holds another type there, for example
    // after setDicHttpCookieParam. Both load and save then do nothing.
    return qvariant_cast<HttpCookieParam *>(m_dicHttpCookieParam.value(kHttpCookieParamKey));
}

void QXShareGlobalInfo::loadHttpCookieParam()
{
    HttpCookieParam *record = httpCookieParam();
    if (!record)
        return;
    record->setSsoCookie(readItem(kSsoCookie));
    record->setSessionIdCookieName(readItem(kSessionIdCookieName));
    record->setCkClientId(readItem(kClientId));
}

void QXShareGlobalInfo::saveHttpCookieParam()
{
    HttpCookieParam *record = httpCookieParam();
    if (!record)
        return;
    writeItem(kSsoCookie, record->ssoCookie());
    writeItem(kSessionIdCookieName, record->sessionIdCookieName());
    writeItem(kClientId, record->ckClientId());
}
