#include "tools/portal-sim/PortalSimulator.h"

#include "tools/portal-sim/HttpExchange.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QRandomGenerator>
#include <QSvgRenderer>
#include <QTcpSocket>

// The resources live in a static library: make sure they are registered.
static void initPortalResources()
{
    // Q_INIT_RESOURCE cannot be used inside a namespace, hence this free function outside
    // portalsim.
    Q_INIT_RESOURCE(portal_sim);
}

namespace portalsim {

namespace {

QByteArray randomHex(int bytes)
{
    QByteArray data(bytes, Qt::Uninitialized);
    for (char &byte : data)
        byte = char(QRandomGenerator::global()->bounded(256));
    return data.toHex();
}

QByteArray contentTypeFor(const QString &path)
{
    // Only the suffix counts; unknown suffixes get application/octet-stream.
    if (path.endsWith(QLatin1String(".html"))) return "text/html;charset=UTF-8";
    if (path.endsWith(QLatin1String(".js"))) return "application/javascript;charset=UTF-8";
    if (path.endsWith(QLatin1String(".css"))) return "text/css;charset=UTF-8";
    if (path.endsWith(QLatin1String(".svg"))) return "image/svg+xml";
    if (path.endsWith(QLatin1String(".png"))) return "image/png";
    if (path.endsWith(QLatin1String(".json"))) return "application/json;charset=UTF-8";
    return "application/octet-stream";
}

// A raster picture of an SVG resource at its own size (the pages' pictures that a long press
// saves must be raster pictures); empty when the resource is no drawable SVG.
QByteArray pngOfSvg(const QString &resource)
{
    if (!QFile::exists(resource))
        return {};
    QSvgRenderer renderer(resource);
    // Invalid files and SVGs without a size are refused, since there would be no picture to draw.
    if (!renderer.isValid() || renderer.defaultSize().isEmpty())
        return {};
    // A premultiplied ARGB image filled transparent keeps the SVG's transparent areas transparent
    // in the PNG.
    QImage picture(renderer.defaultSize(), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter);
    painter.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return png;
}

const QString kUserAgreement = QStringLiteral(
    "<h3>用户协议</h3><p>欢迎使用本平台。使用前请仔细阅读本协议，您的使用即视为同意本协议的全部内容。</p>"
    "<p>一、账号由学校统一开通，请妥善保管账号和密码。</p><p>二、请勿利用本平台发布违法信息。</p>");
const QString kPrivacyPolicy = QStringLiteral(
    "<h3>隐私政策</h3><p>我们仅为提供成长记录服务而收集必要的信息，包括账号、学校和设备标识。</p>"
    "<p>我们不会向第三方出售您的个人信息。您可以随时联系学校管理员查询、更正或删除您的信息。</p>");

} // namespace

PortalSimulator::PortalSimulator(QObject *parent)
    : QAbstractHttpServer(parent)
    , m_schools((initPortalResources(), SchoolDirectory()))
    , m_gateway(new PushGateway(this))
    , m_files(new FileService(this))
{
}

quint16 PortalSimulator::start(quint16 port)
{
    // listen returns the port actually bound, so 0 picks a free port; 0 comes back on failure.
    m_port = listen(QHostAddress::LocalHost, port);
    return m_port;
}

QString PortalSimulator::baseUrl(quint16 port)
{
    return QStringLiteral("http://127.0.0.1:%1/").arg(port);
}

QVariantMap PortalSimulator::configuration(quint16 port)
{
    const QString base = baseUrl(port);
    return {
        {QStringLiteral("growthPortalBaseURL"), base + QStringLiteral("gp/")},
        {QStringLiteral("evaluationPlatformBaseURL"), base + QStringLiteral("kp/")},
        {QStringLiteral("basePlatformBaseURL"), base + QStringLiteral("base/")},
        {QStringLiteral("mainSiteBaseURL"), base + QStringLiteral("main/")},
        {QStringLiteral("downloadPageHost"), base},
        {QStringLiteral("userAgreementPageURL"), base + QStringLiteral("site/user-agreement.html")},
        {QStringLiteral("privacyPageURL"), base + QStringLiteral("site/privacy-agreement.html")},
        {QStringLiteral("reverseGeocodingURL"), base + QStringLiteral("geo/reverse")},
    };
}

QVariantMap PortalSimulator::pushConfiguration(quint16 port)
{
    QVariantMap values = configuration(port);
    // The gateway's prefix loses its leading slash so it joins the base without a doubled slash.
    values.insert(QStringLiteral("pushGateway"), baseUrl(port) + PushGateway::pathPrefix().mid(1));
    return values;
}

void PortalSimulator::setHandler(const QString &start, Handler handler)
{
    // insert replaces any handler already set for the same start value.
    m_handlers.insert(start, std::move(handler));
}

void PortalSimulator::clearHandlers()
{
    m_handlers.clear();
}

QList<ReceivedRequest> PortalSimulator::requests(const QString &start) const
{
    QList<ReceivedRequest> found;
    for (const ReceivedRequest &request : m_requests) {
        // Matches on the "start" query value; requests without one are found under an empty start.
        if (request.start() == start)
            found.append(request);
    }
    return found;
}

void PortalSimulator::setLatestBuild(int buildNumber, bool forced)
{
    m_latestBuild = buildNumber;
    m_forcedUpdate = forced;
}

bool PortalSimulator::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket)
{
    const ReceivedRequest received = ReceivedRequest::from(request);
    // Every request is recorded before routing, gateway and file requests included.
    m_requests.append(received);
    if (!m_keepsBodies)
        m_requests.last().body.clear();

    // Looked up first but used only for paths neither the gateway nor the file service takes, so a
    // handler cannot replace those.
    const Handler handler = m_handlers.value(received.start());
    const PortalReply reply = PushGateway::handles(received.path()) ? m_gateway->reply(received, socket)
                              : FileService::handles(received.path()) ? m_files->reply(received, baseUrl())
                              : handler                                  ? handler(received)
                                                                         : builtInReply(received);
    // Emitted after the reply is built but before anything is written.
    emit requestReceived(received.start());
    if (reply.hold) {
        // A stream of the gateway has taken the socket; any other held reply waits for answerHeld().
        if (!PushGateway::handles(received.path()))
            m_held.push_back(std::make_unique<QHttpServerResponder>(makeResponder(request, socket)));
        return true;
    }

    QHttpServerResponder responder = makeResponder(request, socket);
    writeHttpReply(responder, reply.status, reply.contentType, reply.headers, reply.body);
    return true;
}

bool PortalSimulator::answerHeld(const PortalReply &reply)
{
    // Returns false when nothing is held; otherwise the oldest held request is answered.
    if (m_held.empty())
        return false;
    // Moving into a local unique_ptr frees the responder once the reply is written and the
    // function returns.
    const std::unique_ptr<QHttpServerResponder> responder = std::move(m_held.front());
    m_held.pop_front();
    writeHttpReply(*responder, reply.status, reply.contentType, reply.headers, reply.body);
    return true;
}

void PortalSimulator::missingHandler(const QHttpServerRequest &request, QTcpSocket *socket)
{
    makeResponder(request, socket).write(QHttpServerResponder::StatusCode::NotFound);
}

PortalReply PortalSimulator::builtInReply(const ReceivedRequest &request)
{
    const QString path = request.path();
    // Any path ending in "do", such as "/gp/<code>/do" or "/local/<code>/do", is an operation
    // chosen by its start value.
    if (path.endsWith(QLatin1String("/do")) || path.endsWith(QLatin1String("do")))
        return operation(request);
    if (path.startsWith(QLatin1String("/site/")) || path.startsWith(QLatin1String("/static/")))
        return staticFile(path.mid(1));
    if (path == QLatin1String("/geo/reverse"))
        return reverseGeocode(request);
    if (path == QLatin1String("/pages/official/h5/download.jsp"))
        return PortalReply::raw(QStringLiteral("<html><body><h3>下载最新版本</h3></body></html>").toUtf8(),
                                "text/html;charset=UTF-8");
    return PortalReply::raw("not found", "text/plain", 404);
}

PortalReply PortalSimulator::operation(const ReceivedRequest &request)
{
    const QString start = request.start();
    if (start == QLatin1String("login4H5"))
        return login(request);
    if (start == QLatin1String("login4AppWeixin"))
        return wechatLogin(request);
    if (start == QLatin1String("bindGeTui"))
        return bindPush(request);
    if (start == QLatin1String("unBindGeTui"))
        return unbindPush(request);
    if (start == QLatin1String("getSetting4App"))
        return schoolLogo(request);
    if (start == QLatin1String("listAd4App"))
        return advert(request);
    if (start == QLatin1String("agreement"))
        return agreement(request);
    if (start == QLatin1String("cndSite"))
        return PortalReply::success(m_schools.listData(baseUrl()));
    if (start == QLatin1String("appUpdateInfo"))
        return updateInfo(request);
    if (start == QLatin1String("tree"))
        return PortalReply::success(m_schools.regionTree(baseUrl()));
    if (start == QLatin1String("verifyAccount_tea"))
        return verifyParent(request);
    if (start == QLatin1String("settingAccount"))
        return settingAccount(request);
    // Unknown start values still get HTTP 200, with envelope code 404 and the name in msg.
    return PortalReply::failure(404, QStringLiteral("未知的操作：%1").arg(start));
}

const SchoolDirectory::School *PortalSimulator::schoolOf(const ReceivedRequest &request) const
{
    // The school comes from the site code in the path, so logins answer 1003 when the path names
    // none the directory knows.
    return m_schools.bySiteCode(request.organization());
}

PortalReply PortalSimulator::login(const ReceivedRequest &request)
{
    const SchoolDirectory::School *school = schoolOf(request);
    if (!school)
        return PortalReply::failure(1003, QStringLiteral("学校不存在，请重新选择学校"));

    // With login_type 3 only the token is checked, and only the demo token passes; account and
    // password are not looked at.
    if (request.queryValue(QStringLiteral("login_type")) == QLatin1String("3")) {
        if (request.queryValue(QStringLiteral("login_token")) != demoToken())
            return PortalReply::failure(1002, QStringLiteral("登录已失效，请重新登录"));
        return loginSuccess(*school);
    }
    if (!knowsAccount(request.queryValue(QStringLiteral("user_code")), request.queryValue(QStringLiteral("user_pwd"))))
        return PortalReply::failure(1001, QStringLiteral("账号或密码错误"));
    // A WeChat binding login also needs a union_id, as given in wechatLogin's 8888 reply; its
    // value is not otherwise checked.
    const bool binding = request.queryValue(QStringLiteral("bind_type")) == QLatin1String("WEIXIN");
    if (binding && request.queryValue(QStringLiteral("union_id")).isEmpty())
        return PortalReply::failure(1004, QStringLiteral("微信信息不完整，请重新授权"));
    return loginSuccess(*school);
}

bool PortalSimulator::knowsAccount(const QString &account, const QString &password) const
{
    // The demo account is checked against the demo password only; settingAccount refuses that
    // name, so no activated entry competes with it.
    if (account == demoAccount())
        return password == demoPassword();
    const auto found = m_activatedAccounts.constFind(account);
    return found != m_activatedAccounts.constEnd() && *found == password;
}

PortalReply PortalSimulator::verifyParent(const ReceivedRequest &request)
{
    // The name must match exactly, while the card number ignores case.
    if (request.queryValue(QStringLiteral("user_name")) != activationName()
        || request.queryValue(QStringLiteral("card_no")).compare(activationCardNo(), Qt::CaseInsensitive) != 0)
        return PortalReply::failure(1008, QStringLiteral("姓名与证件号码不匹配"));
    return PortalReply::success(QVariantMap{{QStringLiteral("user_id"), activationUserId()}});
}

PortalReply PortalSimulator::settingAccount(const ReceivedRequest &request)
{
    if (request.queryValue(QStringLiteral("user_id")) != activationUserId())
        return PortalReply::failure(1009, QStringLiteral("账号信息已失效，请重新验证"));
    const QString account = request.queryValue(QStringLiteral("user_code"));
    const QString password = request.queryValue(QStringLiteral("user_pwd"));
    if (account.isEmpty() || password.isEmpty())
        return PortalReply::failure(1011, QStringLiteral("账号和密码不能为空"));
    // Names are unique across the demo account and activated accounts; activations last as long as
    // this instance.
    if (account == demoAccount() || m_activatedAccounts.contains(account))
        return PortalReply::failure(1010, QStringLiteral("该账号已被使用"));
    // Later logins with this account and password pass knowsAccount.
    m_activatedAccounts.insert(account, password);
    return PortalReply::success(QVariantMap{{QStringLiteral("user_id"), activationUserId()},
                                            {QStringLiteral("user_code"), account}});
}

PortalReply PortalSimulator::wechatLogin(const ReceivedRequest &request)
{
    const SchoolDirectory::School *school = schoolOf(request);
    if (!school)
        return PortalReply::failure(1003, QStringLiteral("学校不存在，请重新选择学校"));
    const QString code = request.queryValue(QStringLiteral("code"));
    // The bound code logs straight in. The unbound code gets envelope code 8888 with WeChat
    // identity data for a later binding login, and any other code gets 1005.
    if (code == boundWechatCode())
        return loginSuccess(*school);
    if (code == unboundWechatCode()) {
        return PortalReply::envelope(8888, QVariantMap{
            {QStringLiteral("union_id"), QStringLiteral("oUnion-demo-01")},
            {QStringLiteral("open_id"), QStringLiteral("oOpen-demo-01")},
            {QStringLiteral("nick"), QStringLiteral("微信用户")},
            {QStringLiteral("timestamp"), QStringLiteral("1700000000")},
            {QStringLiteral("sign"), QString::fromLatin1(randomHex(16))},
        }, QStringLiteral("该微信尚未绑定账号"));
    }
    return PortalReply::failure(1005, QStringLiteral("微信授权已失效，请重试"));
}

PortalReply PortalSimulator::loginSuccess(const SchoolDirectory::School &school)
{
    const QString home = baseUrl() + QStringLiteral("site/index.html?site=") + school.siteCode;
    // Ids are built from the site id, e.g. site id 12 gives user_id "u12" and user_no "P12";
    // ck_LoginId below repeats user_id.
    const QVariantMap user{
        {QStringLiteral("card_no"), QStringLiteral("110101********0021")},
        {QStringLiteral("email"), QStringLiteral("parent@school.test")},
        {QStringLiteral("organ_id"), school.siteId},
        {QStringLiteral("user_id"), QStringLiteral("u%1").arg(school.siteId)},
        {QStringLiteral("user_code"), demoAccount()},
        {QStringLiteral("user_name"), QStringLiteral("王晓明家长")},
        {QStringLiteral("user_no"), QStringLiteral("P%1").arg(school.siteId)},
        {QStringLiteral("user_sex"), QStringLiteral("1")},
        {QStringLiteral("full_head_url"), baseUrl() + QStringLiteral("static/logo.svg")},
        {QStringLiteral("head_url"), QStringLiteral("static/logo.svg")},
        {QStringLiteral("mobile"), QStringLiteral("138****0021")},
        {QStringLiteral("site_id"), school.siteId},
        {QStringLiteral("user_type"), 3},
    };
    const QVariantMap data{
        {QStringLiteral("user_type"), 3},
        {QStringLiteral("login_token"), demoToken()},
        {QStringLiteral("redirect_url"), home},
        {QStringLiteral("user"), user},
        {QStringLiteral("siteInfo"), QVariantMap{
             {QStringLiteral("global_ctx"), baseUrl() + QStringLiteral("gp/") + school.siteCode},
             {QStringLiteral("global_ctx_dt"), baseUrl() + QStringLiteral("kp/") + school.siteCode},
             {QStringLiteral("site_code"), school.siteCode},
             {QStringLiteral("redirect_url"), home}}},
        {QStringLiteral("ssoinfo"), QVariantMap{
             {QStringLiteral("ck_LoginId"), user.value(QStringLiteral("user_id"))},
             {QStringLiteral("ck_LoginName"), demoAccount()},
             {QStringLiteral("ck_RoleIds"), QStringLiteral("3")},
             {QStringLiteral("ck_roleNames"), QStringLiteral("家长")}}},
    };
    PortalReply reply = PortalReply::success(data);
    // Each login sets two fresh random cookies of 32 hex digits: za is HttpOnly, tza is readable
    // from scripts.
    reply.headers.append({"Set-Cookie", "za=" + randomHex(16) + "; Path=/; HttpOnly"});
    reply.headers.append({"Set-Cookie", "tza=" + randomHex(16) + "; Path=/"});
    return reply;
}

PortalReply PortalSimulator::bindPush(const ReceivedRequest &request)
{
    const QString clientId = request.queryValue(QStringLiteral("c_id"));
    if (clientId.isEmpty())
        return PortalReply::failure(1006, QStringLiteral("缺少推送标识"));
    // The user id is passed to the gateway as sent, even when empty.
    m_gateway->bind(clientId, request.queryValue(QStringLiteral("user_id")));
    return PortalReply::success(QVariantMap{{QStringLiteral("bound"), true}});
}

PortalReply PortalSimulator::unbindPush(const ReceivedRequest &request)
{
    const QString clientId = request.queryValue(QStringLiteral("c_id"));
    if (clientId.isEmpty())
        return PortalReply::failure(1006, QStringLiteral("缺少推送标识"));
    m_gateway->unbind(clientId, request.queryValue(QStringLiteral("user_id")));
    return PortalReply::success(QVariantMap{{QStringLiteral("bound"), false}});
}

PortalReply PortalSimulator::schoolLogo(const ReceivedRequest &request)
{
    // Looked up by site_id from the query, not by the path's site code.
    const SchoolDirectory::School *school = m_schools.bySiteId(request.queryValue(QStringLiteral("site_id")));
    if (!school)
        return PortalReply::failure(1003, QStringLiteral("学校不存在"));
    return PortalReply::success(QVariantMap{
        {QStringLiteral("h5_logo"), baseUrl() + QStringLiteral("static/logo.svg")},
        {QStringLiteral("name"), school->name},
    });
}

PortalReply PortalSimulator::advert(const ReceivedRequest &)
{
    // With no advert offered, the answer is an empty list in a success envelope.
    if (!m_advertOffered)
        return PortalReply::success(QVariantList{});
    // The portal gives image addresses without a scheme; the program puts "http:" in front.
    const QString hostPath = baseUrl().mid(QStringLiteral("http:").size());
    return PortalReply::success(QVariantList{QVariantMap{
        {QStringLiteral("img_url"), hostPath + QStringLiteral("static/ad.svg")},
        {QStringLiteral("link_url"), baseUrl() + QStringLiteral("site/index.html")},
    }});
}

PortalReply PortalSimulator::agreement(const ReceivedRequest &request)
{
    const QString type = request.queryValue(QStringLiteral("type"));
    // type "1" gives the user agreement, "2" the privacy policy, anything else 1007.
    if (type == QLatin1String("1"))
        return PortalReply::success(kUserAgreement);
    if (type == QLatin1String("2"))
        return PortalReply::success(kPrivacyPolicy);
    return PortalReply::failure(1007, QStringLiteral("协议类型错误"));
}

PortalReply PortalSimulator::updateInfo(const ReceivedRequest &)
{
    // is_force is sent as 1 or 0 rather than a boolean.
    return PortalReply::success(QVariantMap{
        {QStringLiteral("bulid_no"), m_latestBuild},
        {QStringLiteral("is_force"), m_forcedUpdate ? 1 : 0},
        {QStringLiteral("version_content"), QStringLiteral("1. 优化登录体验\n2. 修复已知问题")},
    });
}

// The open geocoder's reverse-lookup form; every position lies on the same square.
PortalReply PortalSimulator::reverseGeocode(const ReceivedRequest &request)
{
    bool latitudeOk = false;
    bool longitudeOk = false;
    const double latitude = request.queryValue(QStringLiteral("lat")).toDouble(&latitudeOk);
    const double longitude = request.queryValue(QStringLiteral("lon")).toDouble(&longitudeOk);
    // Both coordinates must parse as numbers; otherwise HTTP 400 with an error object rather than
    // an envelope.
    if (!latitudeOk || !longitudeOk)
        return PortalReply::json(QVariantMap{{QStringLiteral("error"), QStringLiteral("Unable to geocode")}}, 400);
    const QVariantMap address{
        {QStringLiteral("road"), QStringLiteral("东长安街")},
        {QStringLiteral("city_district"), QStringLiteral("东城区")},
        {QStringLiteral("city"), QStringLiteral("北京市")},
        {QStringLiteral("state"), QStringLiteral("北京市")},
        {QStringLiteral("country"), QStringLiteral("中国")},
        {QStringLiteral("country_code"), QStringLiteral("cn")},
    };
    // The given coordinates are echoed with six decimals, e.g. "39.9" becomes "39.900000", while
    // the place stays the same.
    return PortalReply::json(QVariantMap{
        {QStringLiteral("lat"), QString::number(latitude, 'f', 6)},
        {QStringLiteral("lon"), QString::number(longitude, 'f', 6)},
        {QStringLiteral("name"), QStringLiteral("天安门广场")},
        {QStringLiteral("display_name"), QStringLiteral("天安门广场, 东长安街, 东城区, 北京市, 中国")},
        {QStringLiteral("address"), address},
    });
}

PortalReply PortalSimulator::staticFile(const QString &path)
{
    // cleanPath resolves "." and ".." first, e.g. "site/../static/a.js" becomes "static/a.js"; a
    // path still climbing above the resource root is answered 404.
    const QString clean = QDir::cleanPath(path);
    if (clean.startsWith(QLatin1String("..")) || clean.contains(QLatin1String("/..")))
        return PortalReply::raw("not found", "text/plain", 404);
    QString resource = QStringLiteral(":/portal-sim/") + clean;
    // A folder is answered with its index.html.
    if (QFileInfo(resource).isDir())
        resource += QStringLiteral("/index.html");
    QFile file(resource);
    if (!file.open(QIODevice::ReadOnly)) {
        // "x.png" of a picture kept only as "x.svg" is drawn from it.
        const QByteArray drawn = resource.endsWith(QLatin1String(".png"))
            ? pngOfSvg(resource.chopped(4) + QStringLiteral(".svg"))
            : QByteArray();
        // A drawn PNG gets image/png from the requested ".png" name.
        if (!drawn.isEmpty())
            return PortalReply::raw(drawn, contentTypeFor(resource));
        return PortalReply::raw("not found", "text/plain", 404);
    }
    return PortalReply::raw(file.readAll(), contentTypeFor(resource));
}

} // namespace portalsim
