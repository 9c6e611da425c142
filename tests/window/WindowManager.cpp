/*
 * Runs openbox as a child process, and start returns only once it has taken the screen. The
 * destructor stops it.
 */
#include "window/WindowManager.h"

#include <QStandardPaths>

namespace windowtest {

namespace {
constexpr int kStartTimeoutMs = 30000;
const QByteArray kReady = QByteArrayLiteral("window-manager-ready");
}

WindowManager::~WindowManager()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    // Ask it to quit first, and kill it only if it is still running after ten seconds.
    m_process.terminate();
    if (!m_process.waitForFinished(10000))
        m_process.kill();
}

bool WindowManager::start(QString *why)
{
    const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
    if (openbox.isEmpty()) {
        *why = QStringLiteral("openbox is missing (scripts/setup installs it)");
        return false;
    }
    // openbox runs the start-up command once it has taken the screen; its line says so.
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    // The start-up command echoes a marker, and start reads standard output until the marker
    // arrives.
    m_process.start(openbox, {QStringLiteral("--sm-disable"), QStringLiteral("--startup"),
                              QStringLiteral("echo ") + QString::fromLatin1(kReady)});
    QByteArray out;
    while (!out.contains(kReady)) {
        // Each wait gets the full thirty seconds. On failure, openbox's error output becomes the
        // reason.
        if (!m_process.waitForReadyRead(kStartTimeoutMs)) {
            *why = QStringLiteral("openbox did not start: ") + QString::fromLocal8Bit(m_process.readAllStandardError());
            return false;
        }
        out += m_process.readAllStandardOutput();
    }
    return true;
}

} // namespace windowtest
