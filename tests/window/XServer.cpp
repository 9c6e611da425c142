/*
 * Starts Xvfb with one 1024x900 screen at 24-bit depth and no TCP listener, then reads the display
 * number it reports when ready. The destructor terminates it, and kills it after ten seconds if it
 * is still running.
 */
#include "window/XServer.h"

namespace windowtest {

namespace {
constexpr int kStartTimeoutMs = 30000;
}

XServer::~XServer()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    if (!m_process.waitForFinished(10000))
        m_process.kill();
}

QString XServer::start()
{
    // -displayfd 1: the chosen display number arrives on standard output when the server is ready.
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    m_process.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                             QStringLiteral("0"), QStringLiteral("1024x900x24"), QStringLiteral("-nolisten"),
                                             QStringLiteral("tcp")});
    if (!m_process.waitForStarted(kStartTimeoutMs))
        return {};
    QByteArray out;
    // The number may arrive in pieces, so reading goes on until the first newline.
    while (!out.contains('\n')) {
        if (!m_process.waitForReadyRead(kStartTimeoutMs))
            return {};
        out += m_process.readAllStandardOutput();
    }
    bool ok = false;
    const int number = out.trimmed().toInt(&ok);
    // For example, "99\n" gives ":99". Output that is not a number gives an empty name.
    return ok ? QStringLiteral(":%1").arg(number) : QString();
}

} // namespace windowtest
