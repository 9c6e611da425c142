// 1,000 sequential portal GETs through the program's request layer (each waits for its reply,
// as the program's calls do), from a small keep-alive HTTP server on loopback, against two roads
// to the same address in the same process: Qt's own (the same GETs straight through the shared
// network manager, no layer), which shows what the layer adds to what Qt itself costs, and
// libcurl's (one easy handle, so one kept-alive connection), the floor of a plain HTTP client.
// After a warm-up run of each, every run gives each road 1,000 requests in blocks of 50, the
// roads taking turns block by block (each going first in turn, run by run), so that all three
// meet the same moments of a machine busy with other work; prints each road's minimum and
// median, and for each pair of roads the ratio of the minima and the median of the run-by-run
// ratios.
// The replies' cookies change what the layer does (it keeps the latest "Set-Cookie" text in the
// keychain), so there are three cases: replies without a cookie, with the same cookie every time,
// and with a new cookie on every reply (a session cookie, as a portal's session token is). Each
// case is measured without and with a Secret Service: the benchmark runs itself again on a
// private session bus of its own, once with nobody serving the Secret Service on it and once with
// an unlocked keyring there.
// `request_road_bench [RUNS] [--road layer|qt|libcurl] [--cookies none|same|new]
//  [--service without|with]`: --road runs only that road (after the same warm-ups), RUNS times,
// and prints only its figures: for profiling one road alone; --cookies only that case;
// --service only that setting, in this process (on the session bus it was given).
#include "app/config/AppConfig.h"
#include "app/portal/RequestInterface.h"
#include "app/portal/ResponseErrorInfo.h"
#include "platform/foundation/AppContainer.h"
#include "platform/foundation/Configuration.h"
#include "platform/net/NetworkAccess.h"
#include "tests/support/PrivateSessionBus.h"
#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <curl/curl.h>

#include <algorithm>
#include <optional>
#include <atomic>
#include <cstdio>
#include <vector>

namespace {

constexpr int kRequests = 1000;   // per road and run
constexpr int kBlock = 50;        // requests a road makes before the next road's turn

// Answers every GET with one small portal envelope, keeping connections open.
class EnvelopeServer : public QTcpServer
{
public:
    enum class Cookies { None, Same, New };
    void setCookies(Cookies cookies) { m_cookies = cookies; }

    QByteArray lastTarget() const
    {
        QMutexLocker lock(&m_mutex);
        return m_lastTarget;
    }

protected:
    void incomingConnection(qintptr handle) override
    {
        auto *socket = new QTcpSocket(this);
        socket->setSocketDescriptor(handle);
        auto *pending = new QByteArray;
        connect(socket, &QTcpSocket::disconnected, socket, [socket, pending] {
            delete pending;
            socket->deleteLater();
        });
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket, pending] {
            pending->append(socket->readAll());
            for (qsizetype end; (end = pending->indexOf("\r\n\r\n")) >= 0;) {
                const QByteArray head = pending->left(end);
                pending->remove(0, end + 4);
                {
                    QMutexLocker lock(&m_mutex);
                    m_lastTarget = head.split(' ').value(1);
                }
                static const QByteArray body = R"({"code":200,"data":{"bulid_no":1,"is_force":0},"msg":""})";
                socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: "
                              + QByteArray::number(body.size()) + "\r\nConnection: keep-alive\r\n" + cookieField()
                              + "\r\n" + body);
            }
        });
    }

private:
    QByteArray cookieField()
    {
        switch (m_cookies.load()) {
        case Cookies::None: return {};
        case Cookies::Same: return "Set-Cookie: JSESSIONID=5F1C0A7E2B9D4C6A8E3F1B0D; Path=/; HttpOnly\r\n";
        case Cookies::New: break;
        }
        return "Set-Cookie: JSESSIONID=" + QByteArray::number(++m_served, 16).rightJustified(24, '0')
               + "; Path=/; HttpOnly\r\n";
    }

    mutable QMutex m_mutex;
    QByteArray m_lastTarget;
    std::atomic<Cookies> m_cookies = Cookies::None;
    quint64 m_served = 0;
};

// `count` requests one after the other: `send` starts one and calls its argument when the reply
// has been handled.
double sequentialRun(int count, const std::function<void(const std::function<void()> &handled)> &send)
{
    QElapsedTimer timer;
    timer.start();
    QEventLoop loop;
    int remaining = count;
    std::function<void()> handled;
    handled = [&] {
        if (--remaining == 0)
            loop.quit();
        else
            send(handled);
    };
    send(handled);
    loop.exec();
    return double(timer.nsecsElapsed()) / 1e6;
}

double programRun(int count)
{
    return sequentialRun(count, [](const std::function<void()> &handled) {
        RequestInterface::checkAppUpdateWithCurNo(QStringLiteral("1"), QStringLiteral("kova_zanq_p"),
                                                  [handled](qint32, const QVariant &, std::shared_ptr<ResponseErrorInfo>) {
                                                      handled();
                                                  });
    });
}

double qtRun(int count, const QUrl &url)
{
    return sequentialRun(count, [url](const std::function<void()> &handled) {
        // The same request as the layer's: its address and its one header.
        QNetworkRequest request(url);
        request.setRawHeader("User-Agent", "kova-ios;client-parent;");
        QNetworkReply *reply = platform::NetworkAccess::manager()->get(request);
        QObject::connect(reply, &QNetworkReply::finished, [handled, reply] {
            reply->readAll();
            reply->deleteLater();
            handled();
        });
    });
}

size_t discard(char *, size_t size, size_t count, void *)
{
    return size * count;
}

// One easy handle for the whole benchmark, so that its connection is kept alive as the others'.
class LibcurlRoad
{
public:
    explicit LibcurlRoad(const QByteArray &url)
        : m_handle(curl_easy_init())
    {
        curl_easy_setopt(m_handle, CURLOPT_URL, url.constData());
        curl_easy_setopt(m_handle, CURLOPT_USERAGENT, "kova-ios;client-parent;");
        curl_easy_setopt(m_handle, CURLOPT_WRITEFUNCTION, &discard);
    }
    ~LibcurlRoad() { curl_easy_cleanup(m_handle); }
    LibcurlRoad(const LibcurlRoad &) = delete;
    LibcurlRoad &operator=(const LibcurlRoad &) = delete;

    double run(int count)
    {
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < count; ++i) {
            if (const CURLcode code = curl_easy_perform(m_handle); code != CURLE_OK)
                std::fprintf(stderr, "libcurl failed: %s\n", curl_easy_strerror(code));
        }
        return double(timer.nsecsElapsed()) / 1e6;
    }

private:
    CURL *m_handle;
};

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

void printRoad(const char *name, const std::vector<double> &runs)
{
    std::printf("%-30s min %7.1f ms  median %7.1f ms\n", name, *std::min_element(runs.begin(), runs.end()), median(runs));
}

void printRatio(const char *name, const std::vector<double> &road, const std::vector<double> &base)
{
    std::vector<double> ratios;
    for (size_t run = 0; run < road.size(); ++run)
        ratios.push_back(road[run] / base[run]);
    std::printf("%-30s ratio of minima %4.2f  median ratio %4.2f\n", name,
                *std::min_element(road.begin(), road.end()) / *std::min_element(base.begin(), base.end()), median(ratios));
}

const QStringList kRoadNames{QStringLiteral("layer"), QStringLiteral("qt"), QStringLiteral("libcurl")};
const QStringList kCookieCases{QStringLiteral("none"), QStringLiteral("same"), QStringLiteral("new")};
const QStringList kServiceSettings{QStringLiteral("without"), QStringLiteral("with")};

struct Options
{
    int runs = 15;
    QString road;    // empty: all three
    QString cookies; // empty: every case
    QString service; // empty: both settings, each in a process of its own
    QStringList passedOn; // the arguments a process of its own gets
};

std::optional<Options> parse(int argc, char **argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        QString *named = arg == QLatin1String("--road") ? &options.road
                         : arg == QLatin1String("--cookies") ? &options.cookies
                         : arg == QLatin1String("--service") ? &options.service : nullptr;
        if (named && i + 1 < argc) {
            *named = QString::fromLocal8Bit(argv[++i]);
            if (named != &options.service)
                options.passedOn << arg << *named;
        } else {
            options.runs = std::max(1, atoi(argv[i]));
            options.passedOn << QString::number(options.runs);
        }
    }
    const bool known = (options.road.isEmpty() || kRoadNames.contains(options.road))
                       && (options.cookies.isEmpty() || kCookieCases.contains(options.cookies))
                       && (options.service.isEmpty() || kServiceSettings.contains(options.service));
    if (!known)
        return std::nullopt;
    return options;
}

// Each setting in a process of its own, on a bus of its own: the keychain binds to the session
// bus once per process.
int runEachServiceSetting(const Options &options)
{
    for (const QString &setting : kServiceSettings) {
        using Keyring = testsupport::PrivateSessionBus::Keyring;
        const bool withKeyring = setting == QLatin1String("with");
        testsupport::PrivateSessionBus bus(withKeyring ? Keyring::With : Keyring::Without);
        if (bus.address().isEmpty() || (withKeyring && !bus.waitForSecretService())) {
            std::fprintf(stderr, "could not start a private session bus %s a keyring (dbus-daemon, gnome-keyring-daemon)\n",
                         qPrintable(setting));
            return 1;
        }
        QProcess child;
        child.setProcessEnvironment(bus.environment());
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QCoreApplication::applicationFilePath(), options.passedOn + QStringList{"--service", setting});
        if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
            return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    platform::AppContainer::setHome(home.path());
    QApplication app(argc, argv);
    const std::optional<Options> parsed = parse(argc, argv);
    if (!parsed) {
        std::fprintf(stderr, "usage: request_road_bench [RUNS] [--road layer|qt|libcurl] [--cookies none|same|new] "
                             "[--service without|with]\n");
        return 2;
    }
    const Options &options = *parsed;
    if (options.service.isEmpty())
        return runEachServiceSetting(options);
    AppConfig::registerDefaults();

    QThread serverThread;
    EnvelopeServer server;
    server.moveToThread(&serverThread);
    serverThread.start();
    std::atomic<quint16> port = 0;
    QMetaObject::invokeMethod(&server, [&] {
        server.listen(QHostAddress::LocalHost);
        port = server.serverPort();
    }, Qt::BlockingQueuedConnection);

    const QString base = QStringLiteral("http://127.0.0.1:%1/").arg(port.load());
    QVariantMap overrides;
    for (const char *key : {"growthPortalBaseURL", "evaluationPlatformBaseURL", "basePlatformBaseURL", "mainSiteBaseURL"})
        overrides.insert(QString::fromLatin1(key), base);
    platform::Configuration::instance().setOverrides(overrides);
    curl_global_init(CURL_GLOBAL_DEFAULT);

    const qsizetype only = kRoadNames.indexOf(options.road);
    for (qsizetype c = 0; c < kCookieCases.size(); ++c) {
        if (!options.cookies.isEmpty() && options.cookies != kCookieCases[c])
            continue;
        server.setCookies(EnvelopeServer::Cookies(c));
        // The address the program sends, fetched as often by the other roads. This first run
        // also warms the program's road up.
        programRun(kRequests);
        const QByteArray address = "http://127.0.0.1:" + QByteArray::number(port.load()) + server.lastTarget();
        const QUrl url(QString::fromLatin1(address));
        std::optional<LibcurlRoad> libcurl(std::in_place, address);
        libcurl->run(kRequests);
        qtRun(kRequests, url);
        const std::function<double(int)> roads[] = {[](int count) { return programRun(count); },
                                                    [&](int count) { return qtRun(count, url); },
                                                    [&](int count) { return libcurl->run(count); }};
        std::vector<double> times[3];
        for (int run = 0; run < options.runs; ++run) {
            double total[3] = {0, 0, 0};
            for (int block = 0; block < kRequests / kBlock; ++block) {
                for (int turn = 0; turn < 3; ++turn) {
                    const int road = (run + turn) % 3;
                    if (only < 0 || road == only)
                        total[road] += roads[road](kBlock);
                }
            }
            for (int road = 0; road < 3; ++road) {
                if (only < 0 || road == only)
                    times[road].push_back(total[road]);
            }
        }
        const std::vector<double> &program = times[0], &qt = times[1], &curl = times[2];
        std::printf("1,000 sequential GETs, %d runs, cookies: %s, %s a Secret Service:\n", options.runs,
                    qPrintable(kCookieCases[c]), qPrintable(options.service));
        if (!program.empty())
            printRoad("request layer", program);
        if (!qt.empty())
            printRoad("Qt alone", qt);
        if (!curl.empty())
            printRoad("libcurl (the floor)", curl);
        if (only < 0) {
            printRatio("request layer / Qt alone", program, qt);
            printRatio("request layer / libcurl", program, curl);
            printRatio("Qt alone / libcurl", qt, curl);
        }
        std::fflush(stdout);
    }
    curl_global_cleanup();

    QMetaObject::invokeMethod(&server, [&] { server.close(); }, Qt::BlockingQueuedConnection);
    serverThread.quit();
    serverThread.wait();
    return 0;
}
