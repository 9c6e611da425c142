#pragma once

#include "tools/portal-sim/FileService.h"
#include "tools/portal-sim/PortalReply.h"
#include "tools/portal-sim/ReceivedRequest.h"
#include "tools/portal-sim/PushGateway.h"
#include "tools/portal-sim/SchoolDirectory.h"

#include <QAbstractHttpServer>
#include <QHash>
#include <QHttpServerResponder>
#include <deque>
#include <functional>
#include <memory>

namespace portalsim {

// The local portal on 127.0.0.1: the operations the program calls (by "start"), the school
// site whose home page a login reply names, the advert and logo images and the download page.
// Addresses: <base>gp/ growth portal, <base>kp/ evaluation platform, <base>base/ base platform,
// <base>main/ main site, <base>local/<code> and <base>localkp/<code> a local school's own
// deployment, <base>site/ the school site, <base>static/ images, <base>download the download page,
// <base>push/ the push gateway (see PushGateway), <base>files/ the file service for chunked
// uploads (see FileService), <base>geo/reverse reverse geocoding in the open geocoder's JSON form.
//
// Demo account: demoAccount() / demoPassword(); its login token is demoToken(). WeChat codes:
// boundWechatCode() signs the demo account in, unboundWechatCode() answers 8888 with binding
// parameters. Tests replace any operation's reply with setHandler().
class PortalSimulator : public QAbstractHttpServer
{
    Q_OBJECT
public:
    using Handler = std::function<PortalReply(const ReceivedRequest &request)>;

    explicit PortalSimulator(QObject *parent = nullptr);

    // Listens on 127.0.0.1 (port 0: a free one). Returns the port, 0 when it cannot listen.
    quint16 start(quint16 port = 0);
    quint16 port() const { return m_port; }
    QString baseUrl() const { return baseUrl(m_port); }
    static QString baseUrl(quint16 port);

    // The configuration overrides that point the program at a portal on this port. They leave
    // the push client idle; pushConfiguration() adds the gateway.
    static QVariantMap configuration(quint16 port);
    static QVariantMap pushConfiguration(quint16 port);

    void setHandler(const QString &start, Handler handler);
    // Answers the oldest request whose handler held its reply (PortalReply::held()), as a slow
    // portal does at last; false when none waits.
    bool answerHeld(const PortalReply &reply);
    void clearHandlers();
    // The built-in answer, for handlers that change only some requests.
    PortalReply builtInReply(const ReceivedRequest &request);

    // Every request received, in order. A long run (or a large upload) keeps them without
    // their bodies: setKeepsRequestBodies(false).
    const QList<ReceivedRequest> &requests() const { return m_requests; }
    void setKeepsRequestBodies(bool keeps) { m_keepsBodies = keeps; }
    QList<ReceivedRequest> requests(const QString &start) const;
    const SchoolDirectory &schools() const { return m_schools; }
    PushGateway *pushGateway() const { return m_gateway; }
    FileService *fileService() const { return m_files; }

    // The newest build the update check reports (default 1: no update) and whether it is forced.
    void setLatestBuild(int buildNumber, bool forced = false);
    // Whether the launch advert list holds the portal's advert (default) or nothing.
    void setAdvertOffered(bool offered) { m_advertOffered = offered; }

    static QString demoAccount() { return QStringLiteral("demo"); }
    static QString demoPassword() { return QStringLiteral("demo1234"); }
    static QString demoToken() { return QStringLiteral("demo-token-7f3a9c"); }
    // The school of the demo login that scripts/run stores (北京第一中学).
    static QString demoSiteCode() { return QStringLiteral("bj01"); }
    static QString boundWechatCode() { return QStringLiteral("wx-bound-code"); }
    static QString unboundWechatCode() { return QStringLiteral("wx-unbound-code"); }
    // The parent whose account the activation road sets up: name and identity-card number, and
    // the user id that "verifyAccount_tea" answers for them.
    static QString activationName() { return QStringLiteral("王晓明"); }
    static QString activationCardNo() { return QStringLiteral("11010119800101002X"); }
    static QString activationUserId() { return QStringLiteral("u-activate-01"); }

signals:
    void requestReceived(const QString &start);

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    PortalReply operation(const ReceivedRequest &request);
    PortalReply login(const ReceivedRequest &request);
    PortalReply wechatLogin(const ReceivedRequest &request);
    PortalReply loginSuccess(const SchoolDirectory::School &school);
    PortalReply bindPush(const ReceivedRequest &request);
    PortalReply unbindPush(const ReceivedRequest &request);
    PortalReply schoolLogo(const ReceivedRequest &request);
    PortalReply advert(const ReceivedRequest &request);
    PortalReply agreement(const ReceivedRequest &request);
    PortalReply updateInfo(const ReceivedRequest &request);
    PortalReply verifyParent(const ReceivedRequest &request);
    PortalReply settingAccount(const ReceivedRequest &request);
    bool knowsAccount(const QString &account, const QString &password) const;
    PortalReply reverseGeocode(const ReceivedRequest &request);
    PortalReply staticFile(const QString &path);
    const SchoolDirectory::School *schoolOf(const ReceivedRequest &request) const;

    quint16 m_port = 0;
    SchoolDirectory m_schools;
    PushGateway *m_gateway;
    FileService *m_files;
    QHash<QString, Handler> m_handlers;
    std::deque<std::unique_ptr<QHttpServerResponder>> m_held;
    QList<ReceivedRequest> m_requests;
    bool m_keepsBodies = true;
    int m_latestBuild = 1;
    bool m_forcedUpdate = false;
    bool m_advertOffered = true;
    // Accounts set up through the activation road: account -> password.
    QHash<QString, QString> m_activatedAccounts;
};

} // namespace portalsim
