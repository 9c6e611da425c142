// The web home's bridge: the twelve handlers that its pages call, and the page handlers that it
// calls back.
#include "app/web/PHomeViewController.h"
#include "app/account/WechatSignIn.h"

#include "app/config/AppConfig.h"
// Root switching: the delegate sets the web home as root; a refused token sign-in hands the
// root back to the sign-in screen.
#include "app/launch/AppDelegate.h"
#include "app/session/LoginModel.h"
#include "app/ui/NSStringUtility.h"
#include "app/web/OLMiniProgramStyleViewController.h"
#include "app/web/TrustedPageOrigins.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/ValueHelpers.h"
#include "platform/net/Reachability.h"
#include "platform/web/JavascriptBridge.h"
#include "platform/web/WebView.h"

#include <QRandomGenerator>

using platform::JavascriptBridge;

namespace {

const QString kResult = QStringLiteral("result");

QVariantMap result(const QVariant &value)
{
    return {{kResult, value}};
}

// A text member of a page's data object; anything else counts as missing.
QString textMember(const QVariantMap &data, const QString &name)
{
    const QVariant value = data.value(name);
    if (value.typeId() != QMetaType::QString)
        return QString();
    // An empty text stays a text: only a missing member is "not set".
    return value.toString().isNull() ? QStringLiteral("") : value.toString();
}

// "1" for a JSON true, as the page's number reading gives; a text counts by its leading digits.
qint64 integerMember(const QVariantMap &data, const QString &name)
{
    const QVariant value = data.value(name);
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? 1 : 0;
    return platform::integerValue(value);
}

QString textOrNull(const QString &value)
{
    return value.isNull() ? QStringLiteral("(null)") : value;
}

} // namespace

void PHomeViewController::configBridge()
{
    JavascriptBridge::enableLogging(true);
    m_bridge = new JavascriptBridge(webView(), this);
    m_bridge->setWebViewDelegate(this);
    m_bridge->setOriginPredicate(&TrustedPageOrigins::isTrusted);
    registerHandlers();
}

void PHomeViewController::registerHandlers()
{
    using Reply = JavascriptBridge::Reply;
    QPointer<PHomeViewController> weakSelf(this);
    auto handle = [this, weakSelf](const QString &name, std::function<void(const QVariantMap &, const Reply &)> work) {
        m_bridge->registerHandler(name, [weakSelf, work](const QVariantMap &data, const Reply &reply) {
            if (weakSelf)
                work(data, reply);
        });
    };

    handle(QStringLiteral("getRequestUrl"), [this](const QVariantMap &, const Reply &reply) {
        reply(result(requestBaseAddress()));
    });
    handle(QStringLiteral("detectOnline"), [](const QVariantMap &, const Reply &reply) {
        const bool offline = platform::Reachability::shared()->status() == platform::Reachability::NotReachable;
        reply(result(offline ? 0 : 1));
    });
    handle(QStringLiteral("jump2LoginPage"), [this](const QVariantMap &, const Reply &) {
        logout();
        LoginModel::sharedInstance()->setIsLoginOut(true);
    });
    handle(QStringLiteral("logout"), [this](const QVariantMap &, const Reply &) { logout(); });
    handle(QStringLiteral("getAppInfo"), [this](const QVariantMap &, const Reply &reply) {
        reply(result(appInfoText()));
    });
    handle(QStringLiteral("scanQrCode"), [this](const QVariantMap &, const Reply &) { scanQrCode(); });
    handle(QStringLiteral("quickLoginApp"), [this](const QVariantMap &data, const Reply &) {
        quickLogin(data.value(QStringLiteral("href")));
    });
    handle(QStringLiteral("jump2OutlinkPage"), [this](const QVariantMap &data, const Reply &) {
        const QVariantMap obj = data.value(QStringLiteral("obj")).toMap();
        jump2Outlink(textMember(obj, QStringLiteral("title")), textMember(obj, QStringLiteral("url")),
                     textMember(obj, QStringLiteral("color")));
    });
    handle(QStringLiteral("changeStatusColor"), [this](const QVariantMap &data, const Reply &) {
        m_statusColor = platform::describe(data.value(QStringLiteral("color")));
        changeStatusColor(platform::describe(data.value(QStringLiteral("color"))));
    });
    handle(QStringLiteral("getWechatAuthCode"), [this](const QVariantMap &, const Reply &) { wechatLogin(); });
    m_longClickSaveImgAble = false;
    handle(QStringLiteral("setLongClickSaveImg"), [this](const QVariantMap &data, const Reply &) {
        m_longClickSaveImgAble = integerMember(data, QStringLiteral("able")) == 1;
    });
    handle(QStringLiteral("getBDLocation"), [this](const QVariantMap &, const Reply &) { getLocation(); });
}

void PHomeViewController::callPageHandler(const QString &name, const QVariant &value)
{
    if (m_bridge)
        m_bridge->callHandler(name, result(value));
}

// The base address for the page's own requests: a local school's own address without its
// "kp/" segment, else the evaluation platform followed by the school's site code.
QString PHomeViewController::requestBaseAddress() const
{
    const LoginModel *login = LoginModel::sharedInstance();
    if (!login->isLocal())
        return AppConfig::evaluationPlatformBaseURL() + login->siteCode();
    const QString localUrl = login->localUrl();
    const QStringList parts = localUrl.split(QStringLiteral("kp/"));
    if (parts.size() >= 2)
        return parts.at(0) + parts.at(1);
    // No "kp/" to drop: the stored address as it is, so the page is not left waiting.
    return localUrl.isNull() ? QStringLiteral("") : localUrl;
}

QString PHomeViewController::appInfoText() const
{
    const LoginModel *login = LoginModel::sharedInstance();
    const std::shared_ptr<UserModel> user = login->userModel();
    const QString siteId = user ? user->site_id : QString();
    return QStringLiteral(R"({"im_type" : 1, "app_type" : 1, "dev_type" : 1, "regId": %1, "site_id": %2, "client_code": %3})")
        .arg(platform::jsonQuoted(textOrNull(login->c_id())), platform::jsonQuoted(textOrNull(siteId)),
             platform::jsonQuoted(textOrNull(getUUIDkp())));
}

// A token sign-in for the page; once it succeeded the page's address is shown (after the start
// page that the sign-in itself reloads).
void PHomeViewController::quickLogin(const QVariant &href)
{
    AppDelegate *delegate = AppDelegate::shared();
    if (!delegate) {
        platform::log(QStringLiteral("Web home: no application delegate for a token sign-in"));
        return;
    }
    QPointer<PHomeViewController> weakSelf(this);
    const QUrl address = href.typeId() == QMetaType::QString ? QUrl(href.toString()) : QUrl();
    delegate->backGroundloginIn([weakSelf, address] {
        if (!weakSelf)
            return;
        if (address.isValid() && (address.scheme() == QLatin1String("http") || address.scheme() == QLatin1String("https")))
            weakSelf->webView()->load(address);
        else
            platform::log(QStringLiteral("Web home: the page after the token sign-in is not an http or https address, not loaded"));
    });
}

void PHomeViewController::jump2Outlink(const QString &title, const QString &urlStr, const QString &color)
{
    auto *page = new OLMiniProgramStyleViewController;
    page->setUrlStr(urlStr);
    page->setTitleStr(title);
    page->setNaviColor(color);
    page->setModalPresentationStyle(platform::ModalPresentationStyle::FullScreen);
    present(page, true);
}

// Every request carries a fresh random state, kept until the answer carrying it comes back, so
// that answers meant for other screens, or forged ones, are never passed to the page.
QString PHomeViewController::issueWechatState()
{
    const quint64 bits = QRandomGenerator::system()->generate64();
    const QString state = QStringLiteral("%1").arg(bits, 16, 16, QLatin1Char('0'));
    m_pendingWechatStates.insert(state);
    return state;
}

void PHomeViewController::wechatLogin()
{
    WechatSignIn::sendRequest(issueWechatState());
}

void PHomeViewController::wechatAuthCodeCallback(const platform::Notification &notification)
{
    const QVariantMap reply = notification.object.toMap();
    const QVariant state = reply.value(QStringLiteral("state"));
    if (state.typeId() != QMetaType::QString || !m_pendingWechatStates.remove(state.toString()))
        return;
    const QVariant code = reply.value(QStringLiteral("code"));
    if (code.typeId() != QMetaType::QString || code.toString().isEmpty()) {
        platform::log(QStringLiteral("Web home: WeChat authorisation ended without a code"));
        return;
    }
    callPageHandler(QStringLiteral("onWechatResult2H5"), code.toString());
}
