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
// `request_road_bench [RUNS] [--road layer|qt|libcurl]`: with --road, only that road runs (after
// the same warm-ups), RUNS times, and only its figures are printed: for profiling one road alone.
#include "app/config/AppConfig.h"
#include "app/portal/RequestInterface.h"
#include "app/portal/ResponseErrorInfo.h"
#include "platform/foundation/AppContainer.h"
#include "platform/foundation/Configuration.h"
#include "platform/net/NetworkAccess.h"
#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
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
                              + QByteArray::number(body.size()) + "\r\nConnection: keep-alive\r\n\r\n" + body);
            }
        });
    }

private:
    mutable QMutex m_mutex;
    QByteArray m_lastTarget;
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

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    platform::AppContainer::setHome(home.path());
    QApplication app(argc, argv);
    AppConfig::registerDefaults();
    const QStringList roadNames{QStringLiteral("layer"), QStringLiteral("qt"), QStringLiteral("libcurl")};
    int runs = 15;
    QString onlyRoad;
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], "--road") == 0 && i + 1 < argc)
            onlyRoad = QString::fromLatin1(argv[++i]);
        else
            runs = std::max(1, atoi(argv[i]));
    }
    if (!onlyRoad.isEmpty() && !roadNames.contains(onlyRoad)) {
        std::fprintf(stderr, "usage: request_road_bench [RUNS] [--road layer|qt|libcurl]\n");
        return 2;
    }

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

    // The address the program sends, fetched as often by the other roads. This first run also
    // warms the program's road up.
    programRun(kRequests);
    const QByteArray address = "http://127.0.0.1:" + QByteArray::number(port.load()) + server.lastTarget();
    const QUrl url(QString::fromLatin1(address));
    curl_global_init(CURL_GLOBAL_DEFAULT);
    std::optional<LibcurlRoad> libcurl(std::in_place, address);
    libcurl->run(kRequests);
    qtRun(kRequests, url);
    const std::function<double(int)> roads[] = {[](int count) { return programRun(count); },
                                                [&](int count) { return qtRun(count, url); },
                                                [&](int count) { return libcurl->run(count); }};
    const qsizetype only = roadNames.indexOf(onlyRoad);
    std::vector<double> times[3];
    for (int run = 0; run < runs; ++run) {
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
    libcurl.reset();
    curl_global_cleanup();
    std::printf("1,000 sequential GETs, %d runs:\n", runs);
    if (!program.empty())
        printRoad("request layer", program);
    if (!qt.empty())
        printRoad("Qt alone", qt);
    if (!curl.empty())
        printRoad("libcurl (the floor)", curl);
    if (onlyRoad.isEmpty()) {
        printRatio("request layer / Qt alone", program, qt);
        printRatio("request layer / libcurl", program, curl);
        printRatio("Qt alone / libcurl", qt, curl);
    }

    QMetaObject::invokeMethod(&server, [&] { server.close(); }, Qt::BlockingQueuedConnection);
    serverThread.quit();
    serverThread.wait();
    return 0;
}
