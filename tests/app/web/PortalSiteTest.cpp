// The local portal's school pages (what scripts/run shows) reach the handlers of both bridges
// through their buttons, and its pushed notice page leads back to the start page.
#include "WebPageFixture.h"

#include "app/session/LoginModel.h"
#include "app/web/OLMiniProgramStyleViewController.h"
#include "app/web/PHomeViewController.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/AlertController.h"
#include "platform/web/LongPressRecognizer.h"
#include "support/TestEnvironment.h"
#include "tools/portal-sim/PortalSimulator.h"

#include <QDir>
#include <QImage>

using webapptest::evaluate;
using webapptest::waitFor;

namespace {

QString siteLog(platform::WebView *web)
{
    return evaluate(web, "document.getElementById('log') ? document.getElementById('log').textContent : ''").toString();
}

void click(platform::WebView *web, const QString &selector)
{
    evaluate(web, QStringLiteral("document.querySelector(\"%1\").click(); true").arg(selector));
}

// The local portal running, the program configured for it and signed in to its demo school,
// whose start page the web home opens.
class PortalSite : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(portal.start(), 0);
        platform::Configuration::instance().setOverrides(portalsim::PortalSimulator::configuration(portal.port()));
    }

    void signIn()
    {
        platform::UserDefaults::standard()->setObject(startPage(), "redirect_url");
        LoginModel::sharedInstance()->setSiteCode(site);
        LoginModel::sharedInstance()->setLogin_token(portalsim::PortalSimulator::demoToken());
        LoginModel::sharedInstance()->setIsLogin(true);
    }

    // Signs in and shows the web home in a window until its school page has its bridge.
    void openHome()
    {
        signIn();
        window = std::make_unique<platform::Window>();
        window->makeKeyAndVisible();
        home = std::make_unique<PHomeViewController>();
        window->setRootViewController(home.get());
        web = home->webView();
        ASSERT_TRUE(waitFor([&] { return siteLog(web).contains("原生桥已就绪"); }));
    }

    void TearDown() override
    {
        if (window)
            window->setRootViewController(nullptr);
        home.reset();
        window.reset();
    }

    QString startPage() const { return portal.baseUrl() + "site/index.html?site=" + site; }

    std::unique_ptr<platform::Window> window;
    std::unique_ptr<PHomeViewController> home;
    platform::WebView *web = nullptr;
    portalsim::PortalSimulator portal;
    const QString site = portalsim::PortalSimulator::demoSiteCode();
};

} // namespace

TEST_F(PortalSite, ButtonsOfTheSchoolPagesReachTheNativeHandlers)
{
    openHome();

    click(web, "button[data-handler=getRequestUrl]");
    EXPECT_TRUE(waitFor([&] {
        return siteLog(web).contains(QStringLiteral(R"(getRequestUrl ← {"result":"%1kp/%2"})").arg(portal.baseUrl(), site));
    })) << siteLog(web).toStdString();
    click(web, "button[data-handler=changeStatusColor]");
    EXPECT_TRUE(waitFor([&] { return home->statusColor() == "#1f6fd1"; }));

    // The outside page opens in the mini-program style page, whose own buttons reach its bridge.
    click(web, "#outlink");
    ASSERT_TRUE(waitFor([&] { return home->presentedViewController() != nullptr; }));
    auto *mini = qobject_cast<OLMiniProgramStyleViewController *>(home->presentedViewController());
    ASSERT_NE(mini, nullptr);
    ASSERT_TRUE(webapptest::waitForTitle(mini->webView(), "课外活动"));
    ASSERT_TRUE(waitFor([&] {
        click(mini->webView(), "#black");
        return mini->statusBar()->backgroundColor() == QColor(Qt::black);
    }));
    click(mini->webView(), "#close");
    EXPECT_TRUE(waitFor([&] {
        platform::Clock::advance(0.5);
        return home->presentedViewController() == nullptr;
    }));
}

// The page of the push example replaces the school page in the web home; its link leads back.
TEST_F(PortalSite, PushedNoticePageLeadsBackToTheStartPage)
{
    openHome();
    ASSERT_TRUE(webapptest::waitForTitle(web, QStringLiteral("成长记录")));

    platform::NotificationCenter::defaultCenter()->post(
        QStringLiteral("backGeTuiPushLoadNewWeb"),
        QVariantMap{{"payload", portal.baseUrl() + "site/notice.html?site=" + site}});
    ASSERT_TRUE(webapptest::waitForTitle(web, QStringLiteral("学校通知")));

    click(web, "#back");
    ASSERT_TRUE(waitFor([&] { return siteLog(web).contains("原生桥已就绪"); })) << "a working school page again";
    EXPECT_EQ(web->url().toString(), startPage());
}

// The school page's picture is one that a long press saves: the road its buttons offer ends in a
// picture in the Pictures folder.
TEST_F(PortalSite, TheSchoolPagesPictureIsSavedByALongPress)
{
    const QString picturesFolder = QDir(testsupport::currentHome()).absoluteFilePath("site-pictures");
    platform::Configuration::instance().setValue("picturesFolder", picturesFolder);
    openHome();

    click(web, "button[data-handler=setLongClickSaveImg][data-data*='1']");
    ASSERT_TRUE(waitFor([&] { return home->longClickSaveImgAble(); }));
    const QVariantList centre = evaluate(web, "var img = document.querySelector('main img'); img.scrollIntoView();"
                                              " var r = img.getBoundingClientRect(); [r.left + r.width / 2, r.top + r.height / 2]")
                                    .toList();
    ASSERT_EQ(centre.size(), 2);
    ASSERT_TRUE(webapptest::waitForScript(web, "document.querySelector('main img').complete"));
    home->longPress()->touchBegan(QPointF(centre.at(0).toDouble(), centre.at(1).toDouble()));
    platform::Clock::advance(0.5);
    home->longPress()->touchEnded();
    ASSERT_TRUE(waitFor([&] {
        platform::Clock::advance(0);
        return qobject_cast<platform::AlertController *>(home->presentedViewController()) != nullptr;
    }));
    webapptest::LogLines log;
    qobject_cast<platform::AlertController *>(home->presentedViewController())->tapAction(1);

    // The save's answer; a file may be seen in the folder only once all written.
    ASSERT_TRUE(log.waitFor("Photo album: saved a picture as")) << "the picture was not saved: " << log.text().toStdString();
    ASSERT_EQ(QDir(picturesFolder).entryList(QDir::Files).size(), 1);
    const QString saved = QDir(picturesFolder).absoluteFilePath(QDir(picturesFolder).entryList(QDir::Files).first());
    EXPECT_FALSE(QImage(saved).isNull());
    platform::Clock::advance(1);
}
