#include "app/portal/RequestItem.h"

#include "app/config/AppConfig.h"
#include "app/portal/AssistTools.h"
#include "app/portal/BaseRequestManager.h"
#include "app/portal/KeptReplyCookie.h"
#include "app/session/LoginModel.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/ValueHelpers.h"
#include "platform/net/HttpClient.h"

#include <QRegularExpression>
#include <QSet>


namespace {

const QString kMask = QStringLiteral("***");

bool isSecretKey(const QString &key)
{
    return key == QLatin1String("user_pwd") || key == QLatin1String("login_token") || key == QLatin1String("code")
           || key == QLatin1String("sign") || key == QLatin1String("card_no");
}


// A cookie text in the log: the value of every cookie is masked by where it stands (the first
// pair of each cookie), never by its name, which the server chooses freely ("path", "my cookie").
// Of the attributes after it, only those that carry no secret keep their values, and only in
// their usual form.
QString leadingSpace(const QString &piece)
{
    qsizetype n = 0;
    while (n < piece.size() && piece.at(n).isSpace())
        ++n;
    return piece.left(n);
}

// A cookie's own "name=value", or a value without a name.
QString maskedPair(const QString &pair)
{
    if (pair.trimmed().isEmpty())
        return pair;
    const qsizetype equals = pair.indexOf(QLatin1Char('='));
    return equals < 0 ? leadingSpace(pair) + kMask : pair.left(equals + 1) + kMask;
}

bool keepsItsValue(const QString &attribute, const QString &value)
{
    static const QSet<QString> plain{QStringLiteral("path"), QStringLiteral("domain"), QStringLiteral("max-age"),
                                     QStringLiteral("samesite"), QStringLiteral("priority"), QStringLiteral("version")};
    // A date's one comma follows the day's name: "Thu, 01 Jan 2099 00:00:00 GMT".
    static const QRegularExpression date(QStringLiteral("^\\s*[A-Za-z]+,[^,]*$"));
    if (attribute == QLatin1String("expires"))
        return !value.contains(QLatin1Char(',')) || date.match(value).hasMatch();
    return plain.contains(attribute) && !value.contains(QLatin1Char(','));
}

QString maskedAttribute(const QString &attribute)
{
    const qsizetype equals = attribute.indexOf(QLatin1Char('='));
    if (equals < 0) {
        static const QSet<QString> flags{QStringLiteral("secure"), QStringLiteral("httponly"), QStringLiteral("partitioned")};
        const QString flag = attribute.trimmed().toLower();
        return flag.isEmpty() || flags.contains(flag) ? attribute : leadingSpace(attribute) + kMask;
    }
    const QString name = attribute.left(equals).trimmed().toLower();
    return keepsItsValue(name, attribute.mid(equals + 1)) ? attribute : attribute.left(equals + 1) + kMask;
}

// Where the next cookie of joined headers ("a=1; Path=/, b=2") starts inside an attribute: at
// the first comma whose piece up to the next comma is a "name=value" (the comma of a date is
// followed by none).
qsizetype nextCookieAt(const QString &attribute)
{
    for (qsizetype comma = attribute.indexOf(QLatin1Char(',')); comma >= 0;) {
        const qsizetype next = attribute.indexOf(QLatin1Char(','), comma + 1);
        if (attribute.mid(comma + 1, next < 0 ? -1 : next - comma - 1).contains(QLatin1Char('=')))
            return comma;
        comma = next;
    }
    return -1;
}

QString maskedCookieLine(const QString &line)
{
    const QStringList pieces = line.split(QLatin1Char(';'));
    QString masked = maskedPair(pieces.first());
    for (qsizetype i = 1; i < pieces.size(); ++i) {
        masked += QLatin1Char(';');
        const QString &piece = pieces.at(i);
        const qsizetype next = nextCookieAt(piece);
        if (next < 0)
            masked += maskedAttribute(piece);
        else
            masked += maskedAttribute(piece.left(next)) + QLatin1Char(',') + maskedPair(piece.mid(next + 1));
    }
    return masked;
}

void appendMasked(QString &out, const QVariant &value);

void appendMaskedMap(QString &out, const QVariantMap &map)
{
    out += QLatin1Char('{');
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        if (it != map.cbegin())
            out += QLatin1Char(',');
        out += platform::jsonQuoted(it.key());
        out += QLatin1Char(':');
        if (isSecretKey(it.key()))
            out += platform::jsonQuoted(kMask);
        else
            appendMasked(out, it.value());
    }
    out += QLatin1Char('}');
}

// Compact JSON written by hand (it is logged for every request): texts quoted, numbers and
// booleans plain, values of secret keys at any depth replaced by the mask.
void appendMasked(QString &out, const QVariant &value)
{
    if (value.typeId() == QMetaType::QString) {   // most parameters
        out += platform::jsonQuoted(*static_cast<const QString *>(value.constData()));
    } else if (value.typeId() == QMetaType::QVariantMap) {
        appendMaskedMap(out, *static_cast<const QVariantMap *>(value.constData()));
    } else if (platform::isDictionary(value)) {
        appendMaskedMap(out, value.toMap());
    } else if (platform::isArray(value)) {
        const QVariantList list = value.toList();
        out += QLatin1Char('[');
        for (qsizetype i = 0; i < list.size(); ++i) {
            if (i)
                out += QLatin1Char(',');
            appendMasked(out, list.at(i));
        }
        out += QLatin1Char(']');
    } else if (platform::isNil(value) || platform::isNull(value)) {
        out += QLatin1String("null");
    } else if (value.typeId() == QMetaType::Bool) {
        out += value.toBool() ? QLatin1String("true") : QLatin1String("false");
    } else if (platform::isNumber(value)) {
        out += platform::describe(value);
    } else {
        out += platform::jsonQuoted(platform::describe(value));
    }
}

// A cookie text (or nil) masked for the log; several cookies come one a line and are kept on
// the log's one line.
QString cookieLogText(const std::optional<QByteArray> &cookieText)
{
    if (!cookieText) {
        static const QString noCookie = RequestItem::maskedCookieText(QVariant());
        return noCookie;
    }
    return RequestItem::maskedCookieText(QString::fromUtf8(*cookieText))
        .replace(QLatin1Char('\n'), QLatin1String("\\n"));
}

std::optional<QByteArray> replyCookie(const platform::HttpResponse &response)
{
    return response.hasHeader("Set-Cookie") ? std::optional(response.header("Set-Cookie")) : std::nullopt;
}

} // namespace

void RequestItem::TaskDeleter::operator()(platform::HttpClient *task) const
{
    // The task may be the one whose completion is running right now.
    task->deleteLater();
}

std::shared_ptr<RequestItem> RequestItem::createItemWithtype(qint32 type, const QString &organization,
                                                             const QString &action, const QString &start,
                                                             const QVariantMap &params,
                                                             BaseRequestManager *manager, ResponseBlock response)
{
    std::shared_ptr<RequestItem> item(new RequestItem);
    item->m_action = action;
    item->m_start = start;
    item->m_type = type;
    item->m_params = params;
    item->m_manager = manager;
    item->m_response = std::move(response);
    item->m_organization = organization;
    return item;
}

RequestItem::~RequestItem() = default;

QString RequestItem::maskedParameters(const QVariantMap &parameters)
{
    QString out;
    out.reserve(256);
    appendMaskedMap(out, parameters);
    return out;
}

QString RequestItem::maskedCookieText(const QVariant &cookieText)
{
    if (!platform::isString(cookieText))
        return platform::describe(cookieText);
    QStringList lines = cookieText.toString().split(QLatin1Char('\n'));
    for (QString &line : lines)
        line = maskedCookieLine(line);
    return lines.join(QLatin1Char('\n'));
}

QVariantMap RequestItem::requestParameters() const
{
    QVariantMap parameters = m_params;
    parameters.insert(QStringLiteral("action"), m_action);
    parameters.insert(QStringLiteral("start"), m_start);
    return parameters;
}

QString RequestItem::requestAddress() const
{
    if (m_start == QLatin1String("agreement"))
        return AppConfig::growthPortalBaseURL() + QStringLiteral("do?");

    LoginModel *login = LoginModel::sharedInstance();
    const bool local = login->isLocal();
    // Each host is looked up only when the action needs it: this runs for every request.
    const auto growth = [] { return AppConfig::growthPortalBaseURL(); };
    const auto evaluation = [] { return AppConfig::evaluationPlatformBaseURL(); };
    const QString &org = m_organization;
    const QString &a = m_action;

    if (a == QLatin1String("cz/platform/site") || a == QLatin1String("gpl/platform/portal"))
        return growth() + QStringLiteral("do?");
    if (a == QLatin1String("kp/platform/regions"))
        return evaluation() + QStringLiteral("do?");
    if (a == QLatin1String("base/platform/portal"))
        return AppConfig::basePlatformBaseURL() + QStringLiteral("do?");
    if (a == QLatin1String("api/public_all"))
        return AppConfig::mainSiteBaseURL() + QStringLiteral("do?");
    if (a == QLatin1String("gpl/portal") || a == QLatin1String("cz/h5/login"))
        return local ? login->localUrl() + QStringLiteral("/do?") : growth() + org + QStringLiteral("/do");
    if (a == QLatin1String("gpl/common/hv/bind"))
        return local ? login->localUrlKp() + QStringLiteral("/do?") : growth() + org + QStringLiteral("/do?");
    if (a == QLatin1String("kp/h5/third"))
        return local ? login->localUrlKp() + QStringLiteral("/do?") : evaluation() + org + QStringLiteral("/do?");
    if (a == QLatin1String("kp/h5/login")) {
        if (!local)
            return evaluation() + org + QStringLiteral("/do?");
        return QString(login->localUrlKp() + QStringLiteral("/do?")).replace(QStringLiteral("cz"), QStringLiteral("kp"));
    }
    return AssistTools::localBaseUrl();
}

const QStringList &RequestItem::acceptedContentTypes()
{
    static const QStringList types{QStringLiteral("application/json"), QStringLiteral("text/json"),
                                   QStringLiteral("text/plain"), QStringLiteral("text/html")};
    return types;
}

void RequestItem::request()
{
    m_task.reset(new platform::HttpClient);
    m_task->setAcceptableContentTypes(acceptedContentTypes());
    m_task->setTimeoutInterval(30.0);
    m_task->setValue(QStringLiteral("kova-ios;client-parent;"), QStringLiteral("User-Agent"));

    const QVariantMap parameters = requestParameters();
    switch (m_type) {
    case GET: sendGet(parameters); break;
    case POST: sendPost(parameters); break;
    default: break;   // no operation uses another type: nothing is sent and nothing answers
    }
}

QString RequestItem::storedCookieLine()
{
    return QLatin1String("mipushCookie:") + cookieLogText(KeptReplyCookie::text());
}

// What a GET asks is logged before it is sent, so a request that never gets an answer still
// shows; the reply's "Set-Cookie" header is logged and kept when it succeeds. Secrets are masked.
void RequestItem::sendGet(const QVariantMap &parameters)
{
    platform::log(QLatin1String("params:") + maskedParameters(parameters));
    platform::log(storedCookieLine());

    const QString address = requestAddress();
    std::shared_ptr<RequestItem> self = shared_from_this();
    m_task->GET(address, parameters, [self, address](const platform::HttpResponse &response,
                                                    const platform::HttpError &error) {
        if (error.isError()) {
            platform::log(QStringLiteral("GET %1 failed: error %2: %3").arg(address).arg(error.code).arg(error.description));
            self->finish(error);
            return;
        }
        const std::optional<QByteArray> cookie = replyCookie(response);
        platform::log(QLatin1String("cookieStr:") + cookieLogText(cookie));
        if (cookie)
            KeptReplyCookie::keep(*cookie);
        QVariant object;
        if (response.statusCode == 200) {
            bool json = false;
            object = platform::jsonToVariant(response.body, &json, /*allowFragments=*/true);
            if (!json || !platform::isDictionary(object)) {
                platform::log(QStringLiteral("reply of %1 is not a JSON object (%2 bytes); refused")
                                  .arg(self->start()).arg(response.body.size()));
            }
        }
        self->setResponseObject(object);
        self->finish(platform::HttpError{});
    });
}

void RequestItem::sendPost(const QVariantMap &parameters)
{
    std::shared_ptr<RequestItem> self = shared_from_this();
    m_task->POST(requestAddress(), parameters,
                 [self](const platform::HttpResponse &response, const platform::HttpError &error) {
        if (!error.isError())
            self->setResponseObject(response.body);
        self->finish(error);
    });
}

void RequestItem::finish(const platform::HttpError &error)
{
    if (m_manager)
        m_manager->handelRequestDidFinish(shared_from_this(), error);
}

void RequestItem::cancel()
{
    m_response = nullptr;
    m_manager = nullptr;
    platform::log(QStringLiteral("_requestTask=======%1")
                      .arg(m_task ? m_task->requestURL().toString(QUrl::RemoveQuery) : QStringLiteral("(null)")));
    if (m_task)
        m_task->cancel();
}
