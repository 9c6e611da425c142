// 1,000 sequential portal GETs through the program's request layer (each waits for its reply,
// as the program's calls do) against curl fetching the same address 1,000 times in one process,
// both from the same small keep-alive HTTP server on loopback, in the same run. Several runs;
// prints minimum and median and the ratio program / curl.
#include "app/core/RequestInterface.h"
#include "app/core/ResponseErrorInfo.h"
#include "platform/foundation/AppContainer.h"
#include "platform/foundation/Configuration.h"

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

double programRun()
{
    QElapsedTimer timer;
    timer.start();
    QEventLoop loop;
    int remaining = kRequests;
    std::function<void()> next = [&] {
        RequestInterface::checkAppUpdateWithCurNo(QStringLiteral("1"), QStringLiteral("kova_zanq_p"),
                                                  [&](qint32, const QVariant &, std::shared_ptr<ResponseErrorInfo>) {
                                                      if (--remaining == 0)
                                                          loop.quit();
                                                      else
                                                          next();
                                                  });
    };
    next();
    loop.exec();
    return double(timer.nsecsElapsed()) / 1e6;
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

void print(const char *name, std::vector<double> program, std::vector<double> floor)
{
    std::sort(program.begin(), program.end());
    std::sort(floor.begin(), floor.end());
    const double pMin = program.front(), pMed = program.at(program.size() / 2);
    const double fMin = floor.front(), fMed = floor.at(floor.size() / 2);
    std::printf("%-34s program min %9.3f ms median %9.3f ms | curl min %9.3f ms median %9.3f ms | ratio min %5.2f median %5.2f\n",
                name, pMin, pMed, fMin, fMed, pMin / fMin, pMed / fMed);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    platform::AppContainer::setHome(home.path());
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 7;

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

    std::vector<double> program, floor;
    for (int run = 0; run < runs; ++run) {
        program.push_back(programRun());
        floor.push_back(curlRun(configFile));
    }
    print("1,000 sequential GETs", program, floor);

    QMetaObject::invokeMethod(&server, [&] { server.close(); }, Qt::BlockingQueuedConnection);
    serverThread.quit();
    serverThread.wait();
    return 0;
}
