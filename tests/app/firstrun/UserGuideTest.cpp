// The first-launch guide and its consent pop-up, started the way the application starts them:
// the picture sets, the flows of accepting, declining and finishing, and what the next start
// shows after each.
#include "app/launch/AppDelegate.h"
#include "app/firstrun/UserGuideAuthorizationTipView.h"
#include "app/firstrun/UserGuideViewController.h"
#include "app/signin/SigninPortal.h"
#include "app/web/QXOutLinkViewController.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Configuration.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/kits/views/LinkLabel.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Window.h"
#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QPointer>
#include <memory>

using testsupport::CannedReply;
using ContentMode = platform::ImageView::ContentMode;

namespace {

TEST(UserGuidePictures, SetChosenByTheDisplayMode)
{
    struct Case { QSize mode; const char *format; ContentMode contentMode; };
    // Known display modes map to their own picture set; 640×960 alone uses ContentMode::Top, and
    // 750×1334, a landscape 960×640 and 1290×2796 all get the 6 set.
    const Case cases[] = {
        {{640, 960}, "user_guide_4_%d.png", ContentMode::Top},
        {{640, 1136}, "user_guide_5_%d.png", ContentMode::ScaleAspectFit},
        {{1242, 2208}, "user_guide_6P_%d.png", ContentMode::ScaleAspectFit},
        {{1125, 2436}, "user_guide_X_%d.png", ContentMode::ScaleAspectFit},
        {{1242, 2688}, "user_guide_XMax_%d.png", ContentMode::ScaleAspectFit},
        {{828, 1792}, "user_guide_XR_%d.png", ContentMode::ScaleAspectFit},
        {{1080, 2340}, "user_guide_12Mini_%d.png", ContentMode::ScaleAspectFit},
        {{1170, 2532}, "user_guide_12_%d.png", ContentMode::ScaleAspectFit},
        {{1284, 2778}, "user_guide_12Max_%d.png", ContentMode::ScaleAspectFit},
        {{750, 1334}, "user_guide_6_%d.png", ContentMode::ScaleAspectFit},
        {{960, 640}, "user_guide_6_%d.png", ContentMode::ScaleAspectFit},
        {{1290, 2796}, "user_guide_6_%d.png", ContentMode::ScaleAspectFit},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode.width() << "x" << c.mode.height());
        const UserGuideViewController::PictureSet set = UserGuideViewController::pictureSet(c.mode);
        EXPECT_EQ(set.nameFormat, QLatin1String(c.format));
        EXPECT_EQ(set.contentMode, c.contentMode);
        // Every page of the set is drawn, in the proportions of its screens.
        for (int page = 1; page <= 3; ++page) {
            // The name format holds %d, replaced by the page number 1 to 3 to load each picture.
            const QImage image = platform::Image::named(QString(set.nameFormat).replace("%d", QString::number(page)));
            ASSERT_FALSE(image.isNull()) << page;
            // Proportions are checked only for portrait modes drawn for that set; landscape
            // 960×640 and 1290×2796 borrow the 6 set. For 640×960 the expected ratio is about
            // 0.667, within 0.02.
            if (c.mode.width() < c.mode.height() && c.mode != QSize(1290, 2796)) {
                EXPECT_NEAR(double(image.width()) / image.height(), double(c.mode.width()) / c.mode.height(), 0.02);
            }
        }
    }
}

// Built on SigninPortal, which provides the canned replies, the request log and logCount used
// below; each test starts with a launched application.
class UserGuideTest : public SigninPortal
{
protected:
    void SetUp() override
    {
        SigninPortal::SetUp();
        start();
    }
    void TearDown() override
    {
        // The application is stopped before the base tear-down runs.
        stop();
        SigninPortal::TearDown();
    }
    void start()
    {
        delegate = std::make_unique<AppDelegate>();
        platform::Application::shared()->setDelegate(delegate.get());
        ASSERT_TRUE(platform::Application::shared()->launch());
        QCoreApplication::processEvents(); // the layout pass places the guide and the pop-up
    }
    void stop()
    {
        // The delegate is detached from the application before it is destroyed, so the application
        // is never left pointing at a deleted delegate.
        platform::Application::shared()->setDelegate(nullptr);
        delegate.reset();
    }
    // The program ends and starts again on what it stored.
    void restart()
    {
        stop();
        // Between stop and start, the support code restarts on what was stored, so each start sees
        // only what earlier runs kept.
        testsupport::restart();
        start();
    }

    platform::Window *window() const { return delegate->window(); }
    // A button shown in the window with this title, the way a person finds it.
    platform::Button *button(const QString &title) const
    {
        for (auto *candidate : window()->findChildren<platform::Button *>()) {
            // Only buttons in this window count, so ones that have been removed from it are not
            // found.
            if (candidate->title() == title && candidate->window() == window())
                return candidate;
        }
        return nullptr;
    }
    // The first tip view under the window, or null once the pop-up is gone.
    UserGuideAuthorizationTipView *tip() const { return window()->findChild<UserGuideAuthorizationTipView *>(); }
    // The guide counts as shown while a skip button is present in the window.
    bool guideShown() const { return button("跳过") != nullptr; }
    // Taps the middle of the view; answers whether the touch reached that view.
    bool tap(platform::View *view)
    {
        // A missing view counts as unreachable and no tap is made.
        if (!view)
            return false;
        QCoreApplication::processEvents();
        const QPointF point = view->convertRectToView(view->bounds(), nullptr).center();
        // Hit-tested before tapping, since the tap itself may remove the view.
        platform::View *hit = window()->hitTest(point);
        window()->tapAt(point);
        // True when the touch landed on the view or inside it; a pop-up lying over the view makes
        // it false.
        return hit == view || (hit && hit->isDescendantOfView(view));
    }
    bool storedOnDisk(const QString &key) const
    {
        // Reads a new UserDefaults over the same file, so only values already written to disk
        // count, not ones held in memory.
        return platform::UserDefaults(platform::UserDefaults::standard()->filePath()).boolForKey(key);
    }
    // What the guide presents over itself.
    platform::ViewController *presented() const { return tip() ? tip()->vc()->presentedViewController() : nullptr; }

    std::unique_ptr<AppDelegate> delegate;
};

TEST_F(UserGuideTest, FirstStartShowsTheGuideWithThePopUpOverIt)
{
    ASSERT_TRUE(guideShown());
    ASSERT_NE(tip(), nullptr);
    platform::View *guide = button("跳过")->superview();
    EXPECT_EQ(window()->subviews().last(), guide) << "the guide lies over the root";
    EXPECT_EQ(guide->subviews().last(), tip()) << "and the pop-up over the guide";
    EXPECT_EQ(tip()->frame(), window()->bounds());
    auto *pages = guide->findChild<platform::ScrollView *>();
    ASSERT_NE(pages, nullptr);
    EXPECT_EQ(pages->frame(), guide->bounds());
    EXPECT_TRUE(pages->isPagingEnabled());
    // Three pages of 375 points side by side, with content height 0, so paging moves only
    // horizontally.
    EXPECT_EQ(pages->contentSize(), QSizeF(3 * 375, 0));
    // Page 3 starts at 2 × 375 = 750 in the scroll content.
    EXPECT_EQ(button("立即体验")->superview()->frame().left(), 2 * 375) << "the start button lies on page 3";

    // The pop-up's panel: texts and buttons stacked with 22-point gaps, centred in the window.
    const QRectF panel = tip()->centerView()->convertRectToView(tip()->centerView()->bounds(), nullptr);
    EXPECT_DOUBLE_EQ(panel.width(), 315);
    EXPECT_NEAR(panel.center().y(), 406, 0.5);
    const QRectF agree = tip()->agreeButton()->frame();
    EXPECT_NEAR(tip()->centerView()->bounds().height() - agree.bottom(), 22, 0.01);
    EXPECT_NEAR(agree.top() - tip()->protocolLabel()->frame().bottom(), 22, 0.01);
    // 3 × 12 = 36 points is the lower bound for three lines of the permissions text.
    EXPECT_GT(tip()->desLabel()->frame().height(), 3 * 12) << "the permissions text takes its three lines";
    EXPECT_EQ(tip()->protocolLabel()->links().size(), 2);
    EXPECT_EQ(tip()->protocolLabel()->highlightedTextColor(), QColor("#278BEA"));

    // The pop-up covers the skip button, so the touch never reaches it and the guide stays after a
    // second.
    EXPECT_FALSE(tap(button("跳过"))) << "the skip button is out of reach until the pop-up is answered";
    platform::Clock::advance(1);
    EXPECT_TRUE(guideShown());
}

TEST_F(UserGuideTest, ButtonsSitWhereTheScreenSizePutsThem)
{
    struct Case { double width, height, statusArea; };
    const Case cases[] = {
        {375, 812, 44}, // the notched screens leave 44 points above the skip button
        {414, 896, 44},
        {414, 736, 20},
        {320, 568, 20},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        // The screen size is set between stop and start so the new launch lays out for it.
        stop();
        platform::Configuration::instance().setValue(
            "screen", QVariantMap{{"width", c.width}, {"height", c.height}, {"scale", 3}});
        start();
        window()->layoutIfNeeded();
        const double s = c.width / 375;
        const auto onWindow = [](platform::View *view) { return view->convertRectToView(view->bounds(), nullptr); };

        const QRectF skip = onWindow(button("跳过"));
        // At 414×896 the skip button's top is 44 + 5 × 1.104 = 49.52 points.
        EXPECT_NEAR(skip.top(), c.statusArea + 5 * s, 0.01);
        EXPECT_NEAR(skip.right(), c.width - 20 * s, 0.01);
        EXPECT_NEAR(skip.width(), 60 * s, 0.01);
        EXPECT_NEAR(skip.height(), 30 * s, 0.01);

        platform::Button *start = button("立即体验");
        const QRectF onPage = start->frame();
        const QRectF page = start->superview()->bounds();
        EXPECT_NEAR(onPage.width(), 140 * s, 0.01);
        EXPECT_NEAR(onPage.height(), 36 * s, 0.01);
        // The start button sits 108 scaled points above the bottom of its page and is centred on
        // it.
        EXPECT_NEAR(page.bottom() - onPage.bottom(), 108 * s, 0.01);
        EXPECT_NEAR(onPage.center().x(), page.center().x(), 0.01);
        EXPECT_EQ(page.size(), QSizeF(c.width, c.height)) << "a page covers the screen";
    }
}

TEST_F(UserGuideTest, AcceptingUncoversTheGuideAndTheNextStartShowsNoPopUp)
{
    // The accept button is reachable, unlike skip while the pop-up is up.
    ASSERT_TRUE(tap(button("同意并继续")));
    EXPECT_TRUE(platform::UserDefaults::standard()->boolForKey("UserGuideAuthorizationTip"));
    EXPECT_EQ(tip(), nullptr);
    platform::Clock::advance(1);
    EXPECT_FALSE(platform::Application::shared()->requestedExitStatus().has_value());

    // The acceptance is kept, but the guide was not finished, so the next start shows the guide
    // with no pop-up and skip can be reached.
    restart(); // the guide was not finished
    EXPECT_TRUE(guideShown());
    EXPECT_EQ(tip(), nullptr);
    EXPECT_TRUE(tap(button("跳过")));
}

TEST_F(UserGuideTest, DecliningEndsTheApplicationAndTheNextStartAsksAgain)
{
    ASSERT_TRUE(tap(button("不同意")));
    // 0.19 s leaves no exit; the next 0.01 s completes the 0.2 s delay and status 0 is requested.
    platform::Clock::advance(0.19);
    EXPECT_FALSE(platform::Application::shared()->requestedExitStatus().has_value());
    platform::Clock::advance(0.01);
    EXPECT_EQ(platform::Application::shared()->requestedExitStatus(), 0);
    EXPECT_NE(tip(), nullptr) << "the pop-up stays until the end";
    // Declining stores nothing, so the next start shows the pop-up again.
    EXPECT_FALSE(platform::UserDefaults::standard()->contains("UserGuideAuthorizationTip"));

    restart();
    EXPECT_TRUE(guideShown());
    EXPECT_NE(tip(), nullptr);
}

TEST_F(UserGuideTest, AcceptingRightAfterDecliningIsKeptThoughTheApplicationEnds)
{
    ASSERT_TRUE(tap(button("不同意")));
    // 0.1 s into the 0.2 s delay, accepting removes the pop-up; the second 0.1 s still ends the
    // application.
    platform::Clock::advance(0.1);
    ASSERT_TRUE(tap(button("同意并继续")));
    EXPECT_EQ(tip(), nullptr);
    platform::Clock::advance(0.1);
    EXPECT_EQ(platform::Application::shared()->requestedExitStatus(), 0) << "the acceptance does not cancel the end";
    // Checked on disk, so the acceptance was flushed before the end came.
    EXPECT_TRUE(storedOnDisk("UserGuideAuthorizationTip")) << "flushed before the program ends";

    restart();
    EXPECT_TRUE(guideShown());
    EXPECT_EQ(tip(), nullptr) << "the acceptance reached the store before the end";
}

TEST_F(UserGuideTest, SkipAndStartFadeTheGuideOutAndStoreLaunched)
{
    for (const QString title : {"跳过", "立即体验"}) {
        SCOPED_TRACE(title.toStdString());
        // Only the first pass meets the pop-up; on the second, the acceptance kept from the first
        // pass keeps it away.
        if (tip()) {
            ASSERT_TRUE(tap(button("同意并继续")));
        }
        if (title == "立即体验") {
            // Scrolls to page 3 so the start button's middle lies inside the window.
            auto *pages = button(title)->superview()->superview();
            static_cast<platform::ScrollView *>(pages)->setContentOffset(QPointF(2 * 375, 0));
        }
        // The guide is taken before the tap, since button() no longer finds it once the guide is
        // removed.
        platform::View *guide = button("跳过")->superview();
        ASSERT_TRUE(tap(button(title)));
        // At 0.29 s the fade is not over: the guide is still on the window and nothing is stored.
        platform::Clock::advance(0.29);
        EXPECT_EQ(guide->superview(), window()) << "the guide fades for 0.3 s";
        EXPECT_FALSE(platform::UserDefaults::standard()->contains("launched"));
        // At 0.3 s the guide is gone and "launched" is already on disk.
        platform::Clock::advance(0.01);
        EXPECT_FALSE(guideShown());
        EXPECT_TRUE(storedOnDisk("launched")) << "stored and flushed at once";

        restart();
        EXPECT_FALSE(guideShown());
        EXPECT_EQ(tip(), nullptr);
        // Clears "launched" and starts again so the next pass meets the guide once more.
        platform::UserDefaults::standard()->removeObjectForKey("launched");
        restart();
    }
}

TEST_F(UserGuideTest, AnInterruptedFadeLeavesTheGuideAndStoresNothing)
{
    ASSERT_TRUE(tap(button("同意并继续")));
    platform::View *guide = button("跳过")->superview();
    ASSERT_TRUE(tap(button("跳过")));
    platform::Clock::advance(0.1);
    // Setting the alpha mid-fade makes the fade's ending step leave the guide in place and store
    // nothing.
    guide->setAlpha(1); // another change of the guide's alpha takes the fade over
    platform::Clock::advance(1);
    EXPECT_EQ(guide->superview(), window());
    EXPECT_FALSE(platform::UserDefaults::standard()->contains("launched"));

    restart();
    EXPECT_TRUE(guideShown()) << "the guide shows again at the next start";
}

TEST_F(UserGuideTest, AgreementPagesOpenOverTheGuideAndCloseBackToThePopUp)
{
    // A successful reply whose data is text; the page shows that text as its HTML.
    replies["agreement"] = CannedReply::json(R"({"code":200,"data":"<p>隐私政策正文</p>"})");
    tip()->didSelectLink(tip()->protocolLabel(), "privacy");
    // Presentation waits for the request's reply, so the test polls until something is presented.
    ASSERT_TRUE(testsupport::waitUntil([&] { return presented() != nullptr; }));
    // Selecting the privacy link asks for type 2; the protocol link further down asks for type 1.
    EXPECT_EQ(requestsFor("agreement").last().queryValue("type"), "2");
    auto *page = qobject_cast<QXOutLinkViewController *>(
        static_cast<platform::NavigationController *>(presented())->topViewController());
    EXPECT_EQ(page->titleStr(), "隐私政策");
    EXPECT_EQ(page->htmlStr(), "<p>隐私政策正文</p>");
    EXPECT_EQ(window()->subviews().last(), presented()->view()) << "the page lies over the guide";

    QPointer<platform::ViewController> shown = presented();
    // Dismissed without animation; after the clock advances nothing is presented and the pop-up
    // can still be answered.
    shown->dismiss(false);
    platform::Clock::advance(1);
    EXPECT_EQ(presented(), nullptr);
    ASSERT_NE(tip(), nullptr);
    EXPECT_TRUE(tap(button("同意并继续"))) << "the pop-up is still there, unanswered";

    // A reply whose data is no text shows nothing.
    restart();
    // The first part stored an acceptance; it is cleared and the program started again so the
    // pop-up returns.
    platform::UserDefaults::standard()->removeObjectForKey("UserGuideAuthorizationTip");
    restart();
    // The data is an object rather than text, so no page is shown; the code logs "no text", which
    // the test waits for.
    replies["agreement"] = CannedReply::json(R"({"code":200,"data":{"html":"<p>x</p>"}})");
    tip()->didSelectLink(tip()->protocolLabel(), "protocol");
    ASSERT_TRUE(testsupport::waitUntil([&] { return logCount("no text") > 0; }));
    EXPECT_EQ(requestsFor("agreement").last().queryValue("type"), "1");
    EXPECT_EQ(presented(), nullptr);
}

} // namespace
