// 1,000 sequential portal GETs through the program's request layer (each waits for its reply,
// as the program's calls do) against curl fetching the same address 1,000 times in one process,
// both from the same small keep-alive HTTP server on loopback, in the same run. A third road,
// Qt's own (the same 1,000 GETs straight through the shared network manager, no layer), shows
// what the layer adds to what Qt itself costs. After a warm-up run of each, the roads take turns
// run after run; prints each road's minimum and median, and the ratio to curl of the minima and
// the median of the run-by-run ratios (a machine busy with other work moves single runs, not
// these).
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
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <vector>

namespace {

constexpr int kRequests = 1000;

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

// kRequests requests one after the other: `send` starts one and calls its argument when the
// reply has been handled.
double sequentialRun(const std::function<void(const std::function<void()> &handled)> &send)
{
    QElapsedTimer timer;
    timer.start();
    QEventLoop loop;
    int remaining = kRequests;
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

double programRun()
{
    return sequentialRun([](const std::function<void()> &handled) {
        RequestInterface::checkAppUpdateWithCurNo(QStringLiteral("1"), QStringLiteral("kova_zanq_p"),
                                                  [handled](qint32, const QVariant &, std::shared_ptr<ResponseErrorInfo>) {
                                                      handled();
                                                  });
    });
}

double qtRun(const QUrl &url)
{
    return sequentialRun([url](const std::function<void()> &handled) {
        QNetworkReply *reply = platform::NetworkAccess::manager()->get(QNetworkRequest(url));
        QObject::connect(reply, &QNetworkReply::finished, [handled, reply] {
            reply->readAll();
            reply->deleteLater();
            handled();
        });
    });
}

double curlRun(const QString &configFile)
{
    QElapsedTimer timer;
    timer.start();
    QProcess curl;
    curl.start(QStringLiteral("curl"), {QStringLiteral("-s"), QStringLiteral("-K"), configFile});
    curl.waitForFinished(-1);
    if (curl.exitCode() != 0)
        std::fprintf(stderr, "curl failed: %s\n", curl.readAllStandardError().constData());
    return double(timer.nsecsElapsed()) / 1e6;
}

void print(const char *name, std::vector<double> road, std::vector<double> curl)
{
    std::vector<double> ratios;
    for (size_t run = 0; run < road.size(); ++run)
        ratios.push_back(road[run] / curl[run]);
    std::sort(ratios.begin(), ratios.end());
    std::sort(road.begin(), road.end());
    std::sort(curl.begin(), curl.end());
    const auto median = [](const std::vector<double> &sorted) { return sorted.at(sorted.size() / 2); };
    std::printf("%-26s min %7.1f ms median %7.1f ms | curl min %7.1f ms median %7.1f ms | ratio of minima %4.2f, median ratio %4.2f\n",
                name, road.front(), median(road), curl.front(), median(curl), road.front() / curl.front(), median(ratios));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    platform::AppContainer::setHome(home.path());
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 15;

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

    // The address the program sends, fetched by curl as often in one process (one connection).
    // This first run also warms the program's road up.
    programRun();
    const QByteArray target = server.lastTarget();
    QTemporaryDir scratch;
    const QString configFile = scratch.filePath(QStringLiteral("curl.config"));
    {
        QFile config(configFile);
        config.open(QIODevice::WriteOnly);
        for (int i = 0; i < kRequests; ++i)
            config.write("url = \"http://127.0.0.1:" + QByteArray::number(port.load()) + target + "\"\noutput = \"/dev/null\"\n");
    }

    const QUrl url(QStringLiteral("http://127.0.0.1:%1").arg(port.load()) + QString::fromLatin1(target));
    curlRun(configFile);
    qtRun(url);
    std::vector<double> program, curl, qt;
    for (int run = 0; run < runs; ++run) {
        program.push_back(programRun());
        curl.push_back(curlRun(configFile));
        qt.push_back(qtRun(url));
    }
    print("request layer, 1,000 GETs", program, curl);
    print("Qt alone, 1,000 GETs", qt, curl);

    QMetaObject::invokeMethod(&server, [&] { server.close(); }, Qt::BlockingQueuedConnection);
    serverThread.quit();
    serverThread.wait();
    return 0;
}
