// The sensitive-data notice: its scaled layout, and what accepting and declining do.
#include "app/firstrun/JurisdictionNoticeView.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/kits/sharing/SharingKit.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

#include <QPointer>
#include <gtest/gtest.h>
#include <memory>

namespace {

class JurisdictionNoticeTest : public ::testing::Test
{
protected:
    void show(double width)
    {
        window = std::make_unique<platform::Window>(QRectF(0, 0, width, 812));
        screen = new platform::ViewController(window.get());
        window->setRootViewController(screen);
        window->makeKeyAndVisible();
        notice = JurisdictionNoticeView::showInViewController(screen);
        window->layoutIfNeeded();
        notice->layoutIfNeeded();
        notice->centerView()->layoutIfNeeded();
    }
    QRectF onWindow(platform::View *view) const { return view->convertRectToView(view->bounds(), nullptr); }
    void tap(platform::View *view) { window->tapAt(onWindow(view).center()); }

    std::unique_ptr<platform::Window> window;
    platform::ViewController *screen = nullptr;
    QPointer<JurisdictionNoticeView> notice;
};

} // namespace

TEST_F(JurisdictionNoticeTest, ScaledLayoutAtThreeWidths)
{
    for (const double width : {375.0, 414.0, 320.0}) {
        SCOPED_TRACE(width);
        show(width);
        const double s = width / 375;
        EXPECT_EQ(notice->frame(), QRectF(0, 0, width, 812));
        EXPECT_EQ(notice->superview(), screen->view()) << "laid over the screen's view";
        EXPECT_EQ(screen->view()->subviews().last(), notice.data());
        const QRectF panel = onWindow(notice->centerView());
        EXPECT_NEAR(panel.width(), 315 * s, 0.01);
        EXPECT_NEAR(panel.height(), 480 * s, 0.01);
        EXPECT_NEAR(panel.center().x(), width / 2, 0.01);
        EXPECT_NEAR(panel.center().y(), 406, 0.01);
        for (platform::Button *button : {notice->cancelButton(), notice->checkButton()}) {
            const QRectF frame = onWindow(button);
            EXPECT_NEAR(frame.width(), 110 * s, 0.01);
            EXPECT_NEAR(frame.height(), 35 * s, 0.01);
            EXPECT_NEAR(panel.bottom() - frame.bottom(), 22 * s, 0.01);
        }
        EXPECT_NEAR(onWindow(notice->cancelButton()).left() - panel.left(), 20 * s, 0.01);
        EXPECT_NEAR(panel.right() - onWindow(notice->checkButton()).right(), 20 * s, 0.01);
        EXPECT_DOUBLE_EQ(notice->lineView()->frame().height(), 1) << "not scaled";
        EXPECT_NEAR(notice->lineView()->frame().width(), 295 * s, 0.01);
        EXPECT_NEAR(notice->textView2()->frame().width(), 283 * s, 0.01);
        EXPECT_GT(notice->textView()->frame().height(), 30) << "body text 1 takes the height of its lines";
        EXPECT_EQ(notice->titleView3()->text(), "手机号码");
        EXPECT_EQ(notice->checkButton()->title(), "同意");
        EXPECT_EQ(notice->cancelButton()->title(), "暂不使用");
        // The notice takes every touch over the screen.
        EXPECT_TRUE(window->hitTest(QPointF(5, 5))->isDescendantOfView(notice) || window->hitTest(QPointF(5, 5)) == notice);
        notice->onHide();
    }
}

TEST_F(JurisdictionNoticeTest, AcceptingReportsStoresAndRemoves)
{
    show(375);
    tap(notice->checkButton());
    EXPECT_EQ(platform::SharingKit::consentReports(), QList<bool>({true}));
    EXPECT_TRUE(platform::UserDefaults::standard()->boolForKey("JurisdictionNotice"));
    EXPECT_FALSE(screen->view()->subviews().contains(notice.data()));
    platform::Clock::advance(1);
    EXPECT_TRUE(notice.isNull());
    EXPECT_FALSE(platform::Application::shared()->requestedExitStatus().has_value());
}

TEST_F(JurisdictionNoticeTest, DecliningEndsTheApplicationAfterAFifthOfASecond)
{
    show(375);
    tap(notice->cancelButton());
    platform::Clock::advance(0.19);
    EXPECT_FALSE(platform::Application::shared()->requestedExitStatus().has_value());
    // Accepting in the meantime is stored and reported, but the end still comes.
    tap(notice->checkButton());
    platform::Clock::advance(0.01);
    EXPECT_EQ(platform::Application::shared()->requestedExitStatus(), 0);
    EXPECT_EQ(platform::SharingKit::consentReports(), QList<bool>({true}));
    EXPECT_TRUE(platform::UserDefaults::standard()->boolForKey("JurisdictionNotice"));
}

TEST_F(JurisdictionNoticeTest, DecliningStoresAndReportsNothing)
{
    show(375);
    tap(notice->cancelButton());
    platform::Clock::advance(0.2);
    EXPECT_EQ(platform::Application::shared()->requestedExitStatus(), 0);
    EXPECT_FALSE(platform::UserDefaults::standard()->contains("JurisdictionNotice"));
    EXPECT_TRUE(platform::SharingKit::consentReports().isEmpty());
    EXPECT_FALSE(notice.isNull()) << "the notice stays until the end";
}
