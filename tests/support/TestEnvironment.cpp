/*
 * Prepares the process before QApplication exists and, through the gtest listener, gives each case
 * its own temporary container and reset shared state. OnTestStart and OnTestEnd bracket every
 * case, and g_home mirrors the running case's folder for currentHome(). Finished containers are
 * moved into m_finished rather than deleted, so they live as long as the listener does. restart()
 * clears in-memory shared state and the keychain cache but keeps the container, so files a case
 * wrote are read again.
 */
#include "support/TestEnvironment.h"

#include "platform/foundation/AppContainer.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Configuration.h"
#include "platform/foundation/Keychain.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/MainQueue.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/TestHooks.h"
#include "platform/foundation/UserDefaults.h"

#include <QCoreApplication>

namespace testsupport {

namespace {
// Empty outside a case, so currentHome() returns an empty string between cases.
QString g_home;
}

void prepareProcessEnvironment()
{
    // A platform the caller already chose is kept; only an unset or empty value falls back to
    // offscreen.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    if (qgetenv("QTWEBENGINE_CHROMIUM_FLAGS").isEmpty())
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
    // Cleared so values set in the shell that runs the tests do not reach the program.
    qunsetenv("ZANQ_CONFIG");
    qunsetenv("ZANQ_DEMO_LOGIN");
    // Tests never show notifications on the desktop they run in; those that look at desktop
    // notifications name their own stand-in service.
    platform::Configuration::instance().registerDefaults(
        {{QStringLiteral("desktopNotificationService"), QStringLiteral("org.zanq.test.NoNotificationService")}});
}

void FreshRunListener::OnTestStart(const ::testing::TestInfo &)
{
    // The folder is made first, then published in g_home and to the container, so nothing points
    // at a path that does not exist yet.
    m_home = std::make_unique<QTemporaryDir>();
    g_home = m_home->path();
    platform::AppContainer::setHome(g_home);
    // Set again for every case, whatever backend an earlier case switched to.
    platform::Keychain::setBackend(platform::Keychain::Backend::File);
    platform::Configuration::instance().setOverrides({});
    platform::Clock::setManual(true);
    platform::MainQueue::clear();
    platform::NotificationCenter::defaultCenter()->removeAll();
    platform::UserDefaults::resetStandard();
    platform::TestHooks::resetAll();
}

void FreshRunListener::OnTestEnd(const ::testing::TestInfo &)
{
    platform::MainQueue::clear();
    platform::NotificationCenter::defaultCenter()->removeAll();
    platform::TestHooks::resetAll();
    platform::UserDefaults::resetStandard();
    // Events still pending are handled here, before the shared state of the case is dropped for
    // good.
    QCoreApplication::processEvents();
    platform::Log::flush(); // the case's lines reach its container before the folder goes
    // Moved, not destroyed: the folder survives in m_finished, since late writes may still land in
    // it.
    m_finished.push_back(std::move(m_home));
    g_home.clear();
}

QString currentHome() { return g_home; }

// Unlike OnTestStart this keeps the container, the configuration overrides and the keychain
// backend, and it also empties the keychain's cache so the next read comes from disk.
void restart()
{
    platform::UserDefaults::resetStandard();
    platform::Keychain::clearCache();
    platform::MainQueue::clear();
    platform::NotificationCenter::defaultCenter()->removeAll();
    platform::TestHooks::resetAll();
}

} // namespace testsupport
