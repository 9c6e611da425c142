/*
 * Builds the parameter map for each portal operation and sends it as a GET through the shared
 * BaseRequestManager, together with a module path ("action") and an operation name ("start").
 * Several operations share a module path and differ only in their operation name or their
 * parameters. Null texts and invalid variants go out as the empty text, so every listed key is
 * present in the query. The advert request works out its "resolution_pixel" from the screen's
 * pixel size with resolutionPixel().
 */
#include "app/portal/RequestInterface.h"

#include "app/portal/BaseRequestManager.h"
#include "app/ui/NSStringUtility.h"
#include "platform/foundation/Configuration.h"
#include "platform/foundation/Log.h"

namespace {

// Every parameter must hold a value; a missing text goes out as the empty text.
QString text(const QString &value)
{
    // Only a null QString is replaced; an empty text that is not null passes through unchanged, so
    // the key is still sent.
    return value.isNull() ? QStringLiteral("") : value;
}

QVariant value(const QVariant &argument)
{
    // A valid variant keeps its own type (number, text, and so on), so only absent arguments are
    // turned into the empty text.
    return argument.isValid() ? argument : QVariant(QStringLiteral(""));
}

void get(const QString &action, const QString &start, const QVariantMap &params, ResponseBlock response)
{
    // Every operation in this file is sent as RequestItem::GET, and the response block is moved so
    // that the manager owns it from here on.
    BaseRequestManager::sharedInstance()->connectWithAction(action, start, RequestItem::GET, params, std::move(response));
}

// The module path shared by the student/teacher login, account verification and account setting
// operations; the "_tea" operation names on it serve the parent variants.
const QString kGrowthLogin = QStringLiteral("cz/h5/login");
const QString kPortal = QStringLiteral("gpl/platform/portal");

} // namespace

// The organization is stored by the manager, not here, so this getter and setter always agree with
// what requests carry.
void RequestInterface::setOrganization(const QString &organization)
{
    BaseRequestManager::sharedInstance()->setOrganization(organization);
}

QString RequestInterface::getCurrentOrganization()
{
    return BaseRequestManager::sharedInstance()->organization();
}

void RequestInterface::studentTeacherLoginWithAccount(const QString &account, const QString &userPwd, ResponseBlock response)
{
    // The client code is read once into a local so the value that is logged is the same value that
    // is sent.
    const QString clientCode = getUUIDst();
    platform::log(clientCode);
    get(kGrowthLogin, QStringLiteral("login"),
        {{QStringLiteral("user_code"), text(account)}, {QStringLiteral("user_pwd"), text(userPwd)},
         {QStringLiteral("app_type"), QStringLiteral("IOS")}, {QStringLiteral("client_code"), text(clientCode)}},
        std::move(response));
}

// The parent login goes to its own module path with "login_tea" and takes its client code from
// getUUIDkp() instead of getUUIDst().
void RequestInterface::patriarchalLoginWithAccount(const QString &account, const QString &userPwd, ResponseBlock response)
{
    get(QStringLiteral("kp/h5/login"), QStringLiteral("login_tea"),
        {{QStringLiteral("user_code"), text(account)}, {QStringLiteral("user_pwd"), text(userPwd)},
         {QStringLiteral("app_type"), QStringLiteral("IOS")}, {QStringLiteral("client_code"), text(getUUIDkp())}},
        std::move(response));
}

void RequestInterface::verifyAccountWithUserNo(const QString &userNo, const QString &cardNo, ResponseBlock response)
{
    get(kGrowthLogin, QStringLiteral("verifyAccount"),
        {{QStringLiteral("user_no"), text(userNo)}, {QStringLiteral("card_no"), text(cardNo)}}, std::move(response));
}

void RequestInterface::verifyPatriarchAccountWithUserName(const QString &userName, const QString &cardNo,
                                                          ResponseBlock response)
{
    get(kGrowthLogin, QStringLiteral("verifyAccount_tea"),
        {{QStringLiteral("user_name"), text(userName)}, {QStringLiteral("card_no"), text(cardNo)}}, std::move(response));
}

void RequestInterface::requsetSiteWithSearchkey(const QString &searchkey, ResponseBlock response)
{
    get(QStringLiteral("cz/platform/site"), QStringLiteral("siteSearch"),
        {{QStringLiteral("searchkey"), text(searchkey)}}, std::move(response));
}

void RequestInterface::settingAccountWithUserID(const QString &userID, const QString &userCode,
                                                const QString &password, ResponseBlock response)
{
    get(kGrowthLogin, QStringLiteral("settingAccount"),
        {{QStringLiteral("user_code"), text(userCode)}, {QStringLiteral("user_pwd"), text(password)},
         {QStringLiteral("user_id"), text(userID)}},
        std::move(response));
}

void RequestInterface::settingPatriarchAccountWithUserID(const QString &userID, const QString &userCode,
                                                         const QString &password, ResponseBlock response)
{
    get(kGrowthLogin, QStringLiteral("settingAccount_tea"),
        {{QStringLiteral("user_code"), text(userCode)}, {QStringLiteral("user_pwd"), text(password)},
         {QStringLiteral("user_id"), text(userID)}},
        std::move(response));
}

void RequestInterface::getSchoolDataWithResponse(ResponseBlock response)
{
    get(QStringLiteral("kp/platform/regions"), QStringLiteral("tree"), {}, std::move(response));
}

void RequestInterface::checkAppUpdateWithCurNo(const QString &curNo, const QString &app_name, ResponseBlock response)
{
    get(QStringLiteral("base/platform/portal"), QStringLiteral("appUpdateInfo"),
        {{QStringLiteral("cur_bulid_no"), text(curNo)}, {QStringLiteral("app_name"), text(app_name)},
         {QStringLiteral("app_os"), QStringLiteral("IOS")}},
        std::move(response));
}

// All arguments are variants, so numeric ids and types are sent in the form the caller gives them
// and only invalid ones become the empty text.
void RequestInterface::bindUserInfoEntrance(const QVariant &entrance, const QVariant &site_id, const QVariant &reg_id,
                                            const QVariant &user_id, const QVariant &user_type, const QVariant &im_type,
                                            const QVariant &dev_type, const QVariant &app_type, ResponseBlock response)
{
    get(QStringLiteral("kp/h5/third"), QStringLiteral("bindIm"),
        {{QStringLiteral("entrance"), value(entrance)}, {QStringLiteral("site_id"), value(site_id)},
         {QStringLiteral("reg_id"), value(reg_id)}, {QStringLiteral("user_id"), value(user_id)},
         {QStringLiteral("user_type"), value(user_type)}, {QStringLiteral("im_type"), value(im_type)},
         {QStringLiteral("dev_type"), value(dev_type)}, {QStringLiteral("app_type"), value(app_type)}},
        std::move(response));
}

void RequestInterface::requestSchoolInfo(ResponseBlock response)
{
    get(QStringLiteral("cz/platform/site"), QStringLiteral("cndSite"), {}, std::move(response));
}

// Same operation as studentTeacherLoginWithAccount but with no "app_type" or "client_code" in the
// query.
void RequestInterface::studentAndTeacherLoginWithAccount(const QString &account, const QString &userPwd,
                                                         ResponseBlock response)
{
    get(kGrowthLogin, QStringLiteral("login"),
        {{QStringLiteral("user_code"), text(account)}, {QStringLiteral("user_pwd"), text(userPwd)}},
        std::move(response));
}

void RequestInterface::requestSchoolLogo(const QString &site_id, ResponseBlock response)
{
    get(kPortal, QStringLiteral("getSetting4App"), {{QStringLiteral("site_id"), text(site_id)}}, std::move(response));
}

// Compares only the height with the table, so the width of the given size is ignored except in the
// 640x960 case; for example, (800, 1792) gives "828*1792".
QString RequestInterface::resolutionPixel(const QSizeF &modeSize)
{
    // Pairs of (height, width) in pixels; the heights are all distinct, so at most one entry can
    // match.
    static const QList<QPair<int, int>> byHeight{{1136, 640}, {1334, 750}, {2208, 1242}, {1792, 828},
                                                 {2436, 1125}, {2688, 1242}, {2340, 1080}, {2532, 1170}};
    // Any height that is not in the table, including a landscape mode such as (1334, 750), falls
    // back to "1284*2778".
    QSizeF size(1284, 2778);
    // The only case that needs both width and height to match exactly, since no table entry has
    // the height 960.
    if (modeSize == QSizeF(640, 960)) {
        size = modeSize;
    } else {
        for (const auto &[height, width] : byHeight) {
            if (modeSize.height() == height) {
                size = QSizeF(width, height);
                break;
            }
        }
    }
    // Each side is printed with zero decimals and width first, so QSizeF(1242, 2208) becomes
    // "1242*2208".
    return QStringLiteral("%1*%2").arg(size.width(), 0, 'f', 0).arg(size.height(), 0, 'f', 0);
}

void RequestInterface::requestAd(ResponseBlock response)
{
    const platform::Configuration &configuration = platform::Configuration::instance();
    // Points times scale gives pixels: for example, 375x667 at a scale of 2 is 750x1334, which
    // resolutionPixel() turns into "750*1334".
    const QSizeF mode = configuration.screenSize() * configuration.screenScale();
    get(kPortal, QStringLiteral("listAd4App"),
        {{QStringLiteral("terminal"), QStringLiteral("ios")}, {QStringLiteral("resolution_pixel"), resolutionPixel(mode)}},
        std::move(response));
}

// The third argument is unnamed and never read; "dev_type" is sent as the integer 1 and not as
// text.
void RequestInterface::bindGeTuiWithC_id(const QString &c_id, const QString &user_id, const QString &,
                                         ResponseBlock response)
{
    get(QStringLiteral("gpl/common/hv/bind"), QStringLiteral("bindGeTui"),
        {{QStringLiteral("c_id"), text(c_id)}, {QStringLiteral("user_id"), text(user_id)},
         {QStringLiteral("dev_type"), qint32(1)}},
        std::move(response));
}

void RequestInterface::unbindGeTuiWithC_id(const QString &c_id, const QString &user_id, ResponseBlock response)
{
    get(QStringLiteral("gpl/common/hv/bind"), QStringLiteral("unBindGeTui"),
        {{QStringLiteral("c_id"), text(c_id)}, {QStringLiteral("user_id"), text(user_id)}}, std::move(response));
}

// The type is passed through value(), so a number supplied by the caller is sent as a number.
void RequestInterface::loginForAppWeixinWithCode(const QString &code, const QVariant &type, ResponseBlock response)
{
    get(QStringLiteral("gpl/portal"), QStringLiteral("login4AppWeixin"),
        {{QStringLiteral("code"), text(code)}, {QStringLiteral("type"), value(type)}}, std::move(response));
}

// All nine fields, including "login_type", are sent as text, and this operation shares "login4H5"
// with tokenLogin.
void RequestInterface::accountBindWechatWithUserCode(const QString &userCode, const QString &userPwd,
                                                     const QString &union_id, const QString &open_id,
                                                     const QString &nick, const QString &timestamp,
                                                     const QString &sign, const QString &bind_type,
                                                     const QString &login_type, ResponseBlock response)
{
    get(QStringLiteral("gpl/portal"), QStringLiteral("login4H5"),
        {{QStringLiteral("user_code"), text(userCode)}, {QStringLiteral("user_pwd"), text(userPwd)},
         {QStringLiteral("union_id"), text(union_id)}, {QStringLiteral("open_id"), text(open_id)},
         {QStringLiteral("nick"), text(nick)}, {QStringLiteral("timestamp"), text(timestamp)},
         {QStringLiteral("sign"), text(sign)}, {QStringLiteral("bind_type"), text(bind_type)},
         {QStringLiteral("login_type"), text(login_type)}},
        std::move(response));
}

// The same "login4H5" operation as the WeChat bind, but it sends only the token and an integer
// "login_type" of 3.
void RequestInterface::tokenLogin(const QString &token, ResponseBlock response)
{
    get(QStringLiteral("gpl/portal"), QStringLiteral("login4H5"),
        {{QStringLiteral("login_token"), text(token)}, {QStringLiteral("login_type"), qint32(3)}},
        std::move(response));
}

// The user agreement and the privacy agreement are a single "agreement" operation that differs
// only in the integer "type", 1 here and 2 below.
void RequestInterface::requestAgreementUser(ResponseBlock response)
{
    get(kPortal, QStringLiteral("agreement"), {{QStringLiteral("type"), qint32(1)}}, std::move(response));
}

void RequestInterface::requestAgreementPrivacy(ResponseBlock response)
{
    get(kPortal, QStringLiteral("agreement"), {{QStringLiteral("type"), qint32(2)}}, std::move(response));
}
