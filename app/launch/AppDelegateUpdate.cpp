// The update check at the end of every launch, and the update alert.
#include "app/config/AppConfig.h"
#include "app/launch/AppDelegate.h"
#include "app/launch/KVAlertView.h"
#include "app/session/LoginModel.h"
#include "app/portal/RequestInterface.h"
#include "platform/foundation/Configuration.h"
#include "platform/foundation/ValueHelpers.h"
#include "platform/ui/Application.h"

namespace {
// Tags let clickedButtonAtIndex tell the forced alert from the optional one.
constexpr int kForcedAlertTag = 101;
constexpr int kOptionalAlertTag = 102;
// The application name sent together with the build number in the update check.
const QString kAppName = QStringLiteral("kova_zanq_p");
} // namespace

// Builds are compared as integers: a reply bulid_no of 57 against an own build of 56 opens the
// alert, while 56 or less, or a failed request, does nothing.
void AppDelegate::checkAppUpdate()
{
    const QString ownBuild = platform::Configuration::instance().buildNumber();
    RequestInterface::checkAppUpdateWithCurNo(ownBuild, kAppName,
        [this, ownBuild](qint32 status, const QVariant &data, const auto &) {
            if (status != 200)
                return;
            const QVariantMap reply = data.toMap();
            if (platform::integerValue(reply.value(QStringLiteral("bulid_no"))) <= platform::integerValue(ownBuild))
                return;
            // Release notes that are no text show an empty message.
            const QVariant notes = reply.value(QStringLiteral("version_content"));
            // Any non-zero is_force makes the update forced.
            showUpdate(notes.typeId() == QMetaType::QString ? notes.toString() : QString(),
                       platform::integerValue(reply.value(QStringLiteral("is_force"))) != 0);
        });
}

void AppDelegate::showUpdate(const QString &notes, bool isForce)
{
    platform::AlertView *alert = nullptr;
    // The forced alert has one button and no cancel, and stays open after a tap; the optional one
    // has cancel at index 0 and confirm at index 1.
    if (isForce) {
        alert = new KVAlertView(QStringLiteral("版本更新"), notes, this, QString(), {QStringLiteral("确定")});
        alert->setTag(kForcedAlertTag);
    } else {
        alert = new platform::AlertView(QStringLiteral("版本更新"), notes, this, QStringLiteral("取消"),
                                        {QStringLiteral("确定")});
        alert->setTag(kOptionalAlertTag);
    }
    alert->show();
}

void AppDelegate::clickedButtonAtIndex(platform::AlertView *alertView, int buttonIndex)
{
    const QUrl downloadPage(AppConfig::downloadPageURL());
    // The forced alert's only button is index 0: it opens the download page and ends the session
    // by clearing the cookies, the login flag, the user name and the password.
    if (buttonIndex == 0 && alertView->tag() == kForcedAlertTag) {
        platform::Application::shared()->openURL(downloadPage);
        clearCookies();
        LoginModel *login = LoginModel::sharedInstance();
        login->setIsLogin(false);
        login->setUserName(QString(""));
        login->setPassword(QString(""));
    } else if (buttonIndex == 1 && alertView->tag() == kOptionalAlertTag) {
        platform::Application::shared()->openURL(downloadPage);
    }
}
