/*
 * Relays push events to the rest of the program: the client id from registration is stored on the
 * shared login model, and each notification's user info is posted under one of two
 * notification-center names, one when a notification is about to be presented and one when it is
 * received, before the caller's completion gets a fixed result code.
 */
#include "app/core/AppDelegate.h"

#include "app/core/LoginModel.h"
#include "platform/foundation/NotificationCenter.h"

namespace {
constexpr int kNoPresentation = 0;
constexpr int kFetchResultNoData = 1;
}

void AppDelegate::didRegisterClient(const QString &clientId)
{
    LoginModel::sharedInstance()->setC_id(clientId);
}

void AppDelegate::willPresentNotification(const QVariantMap &userInfo, std::function<void(int)> completion)
{
    platform::NotificationCenter::defaultCenter()->post(QStringLiteral("GeTuiPushLoadNewWeb"), userInfo);
    if (completion)
        completion(kNoPresentation);
}

void AppDelegate::didReceiveNotification(const QVariantMap &userInfo, std::function<void(int)> completion)
{
    platform::NotificationCenter::defaultCenter()->post(QStringLiteral("backGeTuiPushLoadNewWeb"), userInfo);
    if (completion)
        completion(kFetchResultNoData);
}

// The payload and its details are dropped; only the completion runs, with the no-data code.
void AppDelegate::didReceivePayload(const QByteArray &, const QString &, const QString &, bool, const QString &,
                                    std::function<void(int)> completion)
{
    if (completion)
        completion(kFetchResultNoData);
}
