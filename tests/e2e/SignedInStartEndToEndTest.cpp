// A start of a program that was signed in before, against the local portal: the silent token
// sign-in, the web home set up while the switch to it waits, and the school page shown at the
// switch, loaded once and without a page error on the way.
#include "support/LogLines.h"
#include "support/Wait.h"
#include "app/launch/AppDelegate.h"
#include "app/session/LoginModel.h"
#include "app/web/PHomeViewController.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Configuration.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "platform/web/WebView.h"
#include "tools/portal-sim/PortalSimulator.h"

#include <gtest/gtest.h>
#include <memory>

using portalsim::PortalSimulator;

namespace {

constexpr int kTimeoutMs = 60000;

class SignedInStart : public ::testing::Test
{
protected:
    // A signed-in state is stored before any delegate exists: the launch mark, the start page, the
    // site code, the token and the login flag; the test then builds the delegate itself, after it
    // has begun collecting log lines.
    void SetUp() override
    {
        ASSERT_NE(portal.start(), 0);
        platform::Configuration::instance().setOverrides(PortalSimulator::configuration(portal.port()));
        platform::UserDefaults::standard()->setBool(true, QStringLiteral("launched"));
        // The start page is the portal's base address followed by site/index.html?site= and the
        // demo site code.
        platform::UserDefaults::standard()->setObject(startPage(), QStringLiteral("redirect_url"));
        LoginModel *login = LoginModel::sharedInstance();
        login->setSiteCode(PortalSimulator::demoSiteCode());
        login->setLogin_token(PortalSimulator::demoToken());
        login->setIsLogin(true);
    }
    void TearDown() override
    {
        platform::Application::shared()->setDelegate(nullptr);
        delegate.reset();
    }

    QString startPage() const
    {
        return portal.baseUrl() + QStringLiteral("site/index.html?site=") + PortalSimulator::demoSiteCode();
    }
    // Only the path is compared, so a request for /site/index.html counts whatever its query
    // holds.
    qsizetype startPageRequests() const
    {
        const QList<portalsim::ReceivedRequest> &all = portal.requests();
        return std::count_if(all.begin(), all.end(), [](const portalsim::ReceivedRequest &request) {
            return request.path() == QLatin1String("/site/index.html");
        });
    }
    platform::Window *window() const { return delegate->window(); }
    PHomeViewController *shownHome() const
    {
        // Null while the root is anything other than the web home, as it is during the wait.
        return qobject_cast<PHomeViewController *>(window()->rootViewController());
    }

    PortalSimulator portal;
    std::unique_ptr<AppDelegate> delegate;
};

} // namespace

TEST_F(SignedInStart, TheSchoolPageLoadsOnceDuringTheWaitAndShowsWithoutPageErrors)
{
    // The log lines are collected from before the launch, so lines written during it are included
    // in the counts below.
    testsupport::LogLines log;
    delegate = std::make_unique<AppDelegate>();
    platform::Application::shared()->setDelegate(delegate.get());
    ASSERT_TRUE(platform::Application::shared()->launch());
    EXPECT_EQ(shownHome(), nullptr) << "a blank root while the token sign-in runs";

    // The start page is asked for while the switch still waits.
    ASSERT_TRUE(testsupport::waitUntil([&] { return startPageRequests() > 0; }, kTimeoutMs))
        << "the start page was not requested before the switch";
    // The start page has been requested, yet the root has still not switched.
    EXPECT_EQ(shownHome(), nullptr);
    // Moving the clock a quarter second forward makes the switch happen, and the web home becomes
    // the root.
    platform::Clock::advance(0.25);
    PHomeViewController *home = shownHome();
    ASSERT_NE(home, nullptr);
    platform::WebView *web = home->webView();
    ASSERT_TRUE(testsupport::waitUntil([&] { return log.contains(QStringLiteral("Web home: start page painted")); },
                                       kTimeoutMs));
    EXPECT_EQ(web->title(), QStringLiteral("成长记录"));

    // The page was loaded exactly once, both in the program's log and in the portal's request
    // list, so the switch did not start a second load.
    EXPECT_EQ(log.count(QStringLiteral("Web home: loading the start page")), 1);
    EXPECT_EQ(startPageRequests(), 1);
    const QStringList errors = log.lines.filter(QStringLiteral("Page console (error)"));
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}
