#include "FuzzTargets.h"

#include "app/portal/BaseRequestManager.h"
#include "app/portal/RequestItem.h"
#include "app/portal/ResponseErrorInfo.h"
#include "app/web/BridgeLogMasker.h"
#include "app/web/LocationAnswer.h"
#include "app/web/UploadServiceReply.h"
#include "app/web/UploadStorageAddress.h"
#include "platform/foundation/KeychainFile.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/ValueHelpers.h"
#include "platform/kits/push/ExtensionHostSession.h"
#include "platform/kits/location/NmeaReader.h"
#include "platform/kits/album/PhotoAlbum.h"
#include "platform/kits/images/PictureFormat.h"
#include "platform/kits/push/PushClient.h"
#include "platform/kits/push/PushExtensionKit.h"
#include "platform/kits/location/ReGeocode.h"
#include "platform/kits/push/ServerSentEventParser.h"
#include "platform/kits/sharing/WeChatClient.h"
#include "platform/kits/sharing/WeChatClientDelegate.h"
#include "platform/net/CookieStore.h"
#include "platform/net/HttpError.h"
#include "platform/ui/Application.h"
#include "platform/ui/ApplicationDelegate.h"
#include "platform/desktop/InstanceChannel.h"
#include "platform/ui/UserActivity.h"
#include "platform/web/BridgeTransport.h"
#include "platform/web/JavascriptBridge.h"
#include "platform/web/WebView.h"

#include <QUrlQuery>
#include <cmath>
#include <cstdlib>

namespace {

// A broken invariant is a finding like a crash.
void require(bool condition)
{
    if (!condition)
        std::abort();
}

// The envelope decoder as both request roads feed it: a GET reply parsed as JSON (fragments
// allowed), a POST reply as its raw bytes.
void portalReply(const QByteArray &input)
{
    for (const qint32 type : {qint32(RequestItem::GET), qint32(RequestItem::POST)}) {
        bool delivered = false;
        auto item = RequestItem::createItemWithtype(
            type, QStringLiteral("org"), QStringLiteral("/m"), QStringLiteral("s"), {},
            BaseRequestManager::sharedInstance(),
            [&](qint32 status, const QVariant &data, const std::shared_ptr<ResponseErrorInfo> &error) {
                delivered = true;
                platform::describe(data);
                if (error)
                    require(status == 1 && !error->errorDescription().isNull());
            });
        item->setResponseObject(type == RequestItem::GET ? platform::jsonToVariant(input, nullptr, true)
                                                         : QVariant(input));
        BaseRequestManager::sharedInstance()->handelRequestDidFinish(item, platform::HttpError{});
        require(delivered);
    }
}

// A reply of the chunked upload's file service (every request reads its reply the same way): the
// texts it yields are fit for a header, and a storage address taken from it gives a part address
// whose query is exactly the part's own.
void uploadReply(const QByteArray &input)
{
    const UploadServiceReply reply = UploadServiceReply::decode(input);
    for (const QString &text : {reply.host, reply.uploadId, reply.filePath, reply.authorization, reply.date}) {
        require(text.isValidUtf16());
        for (const QChar c : text)
            require(c.unicode() >= 0x20 && c.unicode() != 0x7f);
    }
    if (!UploadStorageAddress::isAcceptable(reply.host, QStringLiteral("http://127.0.0.1:8080/files/")))
        return;
    const QUrl part(UploadStorageAddress::partAddress(reply.host, 2048, reply.uploadId), QUrl::StrictMode);
    require(part.isValid() && !part.hasFragment() && part.userInfo().isEmpty());
    require(part.scheme() == QLatin1String("https") || part.host() == QLatin1String("127.0.0.1"));
    const QUrlQuery query(part);
    require(query.allQueryItemValues(QStringLiteral("partNumber")) == QStringList{QStringLiteral("2048")});
    require(query.allQueryItemValues(QStringLiteral("uploadId"), QUrl::FullyDecoded) == QStringList{reply.uploadId});
    require(query.queryItems().size() == 2);
}

void userDefaultsFile(const QByteArray &input)
{
    platform::UserDefaults::decodeFile(input);
}

void cookieFile(const QByteArray &input)
{
    const auto cookies = platform::CookieStore::decodeFile(input);
    if (!cookies)
        return;
    for (const QNetworkCookie &cookie : *cookies)
        require(platform::CookieStore::cookieWithProperties(platform::CookieStore::properties(cookie)).has_value());
}

void keychainFile(const QByteArray &input)
{
    const auto items = platform::KeychainFile::decodeItems(input);
    if (!items)
        return;
    for (auto it = items->begin(); it != items->end(); ++it)
        require(it->isNull() || it->isString());
}

// Page messages as the web channel hands them over, one per line, to a bridge with a handler
// that answers and a pending native call that the page may answer. The bridge lives across inputs
// (making one costs more than decoding); the native call of each input is settled at its end.
// Its bound on a message's length is lowered to the fuzzer's input sizes, so that refusals by
// length and logged messages cut short are reached too.
void bridgeMessages(const QByteArray &input)
{
    static platform::JavascriptBridge *bridge = [] {
        platform::JavascriptBridge::enableLogging(true);
        platform::JavascriptBridge::setLogMasker(&BridgeLogMasker::mask);
        auto *made = new platform::JavascriptBridge(nullptr);
        made->setMaximumMessageLength(4096);
        made->registerHandler(QStringLiteral("h"), [](const QVariantMap &data, const platform::JavascriptBridge::Reply &reply) {
            reply(data);
            reply(data);
        });
        return made;
    }();
    static quint64 calls = 0;
    auto *transport = bridge->findChild<platform::BridgeTransport *>();
    require(transport);
    bridge->callHandler(QStringLiteral("page"), QVariant(), [](const QVariant &response) { platform::describe(response); });
    for (const QByteArray &line : input.split('\n'))
        transport->postMessage(QString::fromUtf8(line));
    transport->postMessage(QStringLiteral(R"({"responseId":"native_cb_%1"})").arg(++calls));
}

// The push stream in pieces whose size the first byte chooses, every event handled by the client.
void pushStream(const QByteArray &input)
{
    if (input.isEmpty())
        return;
    const qsizetype piece = qsizetype(quint8(input.at(0))) + 1;
    platform::ServerSentEventParser parser(4096);
    platform::PushClient client;
    for (qsizetype at = 1; at < input.size() && !parser.isBroken(); at += piece) {
        for (const auto &event : parser.feed(input.mid(at, piece)))
            client.handleEvent(event);
    }
}

class OpenedAddressDelegate : public platform::ApplicationDelegate, public platform::WeChatClientDelegate
{
public:
    bool didFinishLaunching(const QVariantMap &) override { return true; }
    bool openURL(const QUrl &url, const QVariantMap &) override
    {
        return platform::WeChatClient::handleOpenURL(url, this);
    }
    bool continueUserActivity(const platform::UserActivity &activity) override
    {
        return platform::WeChatClient::handleOpenUniversalLink(activity.webpageURL, this);
    }
    void onResp(const platform::WeChatAuthResponse &response) override
    {
        require(response.errCode != platform::WeChatAuthResponse::Success || !response.code.isNull());
    }
};

// Each line as a command-line argument, as a line a later start sent, and as a universal link.
void openedAddresses(const QByteArray &input)
{
    static const bool registered = platform::WeChatClient::registerApp(
        QStringLiteral("wx5a1b2c3d4e"), QStringLiteral("https://app.school.test/link/"));
    require(registered);
    OpenedAddressDelegate delegate;
    platform::Application *application = platform::Application::shared();
    application->setDelegate(&delegate);
    for (const QByteArray &line : input.split('\n')) {
        for (const QUrl &url : platform::InstanceChannel::urlsFromArguments({QStringLiteral("Zanq_p"), QString::fromUtf8(line)}))
            application->handleOpenURL(url);
        const QUrl sent = platform::InstanceChannel::urlFromMessageLine(line);
        if (sent.isValid())
            application->handleOpenURL(sent);
        application->handleUserActivity({QStringLiteral("NSUserActivityTypeBrowsingWeb"), QUrl(QString::fromUtf8(line)), {}});
    }
    application->setDelegate(nullptr);
}

// A reverse-geocoding reply as the location kit reads it and the page's answer made of it.
void geocodingReply(const QByteArray &input)
{
    const std::optional<platform::ReGeocode> found = platform::ReGeocode::fromOpenGeocoderJson(input);
    if (found) {
        for (const QString &part : {found->formattedAddress, found->country, found->province, found->city, found->district,
                                    found->street, found->AOIName})
            require(part.size() <= platform::ReGeocode::MaximumPartLength);
    }
    require(LocationAnswer::text(platform::Location{}, found, std::nullopt).size() < 4096);
}

// NMEA text in pieces whose size the first byte chooses; a fix is always a real position.
void nmeaLog(const QByteArray &input)
{
    if (input.isEmpty())
        return;
    const qsizetype piece = qsizetype(quint8(input.at(0))) + 1;
    platform::NmeaReader reader;
    for (qsizetype at = 1; at < input.size(); at += piece)
        reader.feed(input.mid(at, piece));
    reader.finish();
    if (const auto &fix = reader.fix()) {
        require(std::abs(fix->latitude) <= 90 && std::abs(fix->longitude) <= 180);
        require(fix->horizontalAccuracy == -1 || (std::isfinite(fix->horizontalAccuracy) && fix->horizontalAccuracy > 0));
    }
}

// A service that delivers at once when the request has a title, else twice when time is up.
class HostInputService : public platform::NotificationServiceExtension
{
public:
    void didReceiveNotificationRequest(const platform::NotificationRequest &request, ContentHandler handler) override
    {
        content = request.content;
        m_handler = std::move(handler);
        if (!content.title.isEmpty())
            m_handler(content);
    }
    void serviceExtensionTimeWillExpire() override
    {
        require(bool(m_handler));
        m_handler(content);
        m_handler(content);
    }
    platform::NotificationContent content;

private:
    ContentHandler m_handler;
};

// The extension host's standard input in pieces whose size the first byte chooses. The host
// answers at most one line, which the program reads back as the content the service delivered.
void extensionHostInput(const QByteArray &input)
{
    if (input.isEmpty())
        return;
    const qsizetype piece = qsizetype(quint8(input.at(0))) + 1;
    HostInputService service;
    int answers = 0;
    platform::ExtensionHostSession session(&service, [&](const QByteArray &line) {
        ++answers;
        require(line.endsWith('\n') && line.count('\n') == 1);
        bool ok = false;
        const auto content = platform::NotificationContent::fromVariant(platform::jsonToVariant(line.chopped(1), &ok), &ok);
        require(ok && content == service.content);
    });
    for (qsizetype at = 1; at < input.size() && session.feed(input.mid(at, piece)); at += piece) {
    }
    require(answers <= 1);
}

// Downloaded bytes as image saving and push media tell pictures apart: what image saving keeps is
// a raster picture again, and push media take for a picture exactly what image saving sniffs as one.
void pictureSniffing(const QByteArray &input)
{
    const QByteArray format = platform::PictureFormat::sniff(input);
    const QByteArray saved = platform::PhotoAlbum::reencoded(input);
    require(saved.isEmpty() || (!format.isEmpty() && !platform::PictureFormat::sniff(saved).isEmpty()));
    require(platform::PushExtensionKit::mediaTypeOf(input).startsWith(QLatin1String("image/")) == !format.isEmpty());
}

} // namespace

const QList<FuzzTarget> &fuzzTargets()
{
    static const QList<FuzzTarget> targets{
        {"portal_reply", &portalReply},
        {"upload_reply", &uploadReply},
        {"user_defaults", &userDefaultsFile},
        {"cookie_file", &cookieFile},
        {"keychain_file", &keychainFile},
        {"bridge_message", &bridgeMessages},
        {"push_stream", &pushStream},
        {"opened_address", &openedAddresses},
        {"geocoding_reply", &geocodingReply},
        {"nmea_log", &nmeaLog},
        {"extension_host_input", &extensionHostInput},
        {"picture_sniffing", &pictureSniffing},
    };
    return targets;
}
