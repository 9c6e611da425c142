// The first-run agreement alert and the privacy notice variant: their scaled layouts, agreeing,
// quitting 0.2 s later on the manual clock, the agreement link, closing, the weakly held
// delegate; and the order in which these and the sensitive-data notice make their views.
#include "app/firstrun/JurisdictionNoticeAlertView.h"
#include "app/firstrun/JurisdictionNoticeView.h"
#include "app/firstrun/NVLRQPrivacyView.h"
#include "app/firstrun/NVLRQPrivacyViewDelegate.h"
#include "app/web/QXOutLinkViewController.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Configuration.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/kits/views/LinkLabel.h"
#include "platform/kits/sharing/SharingKit.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "support/LogLines.h"

#include <QCoreApplication>
#include <QPointer>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Fixture for the alert and the privacy notice; each show helper first opens a new window, and
// both pop-ups are held by QPointers so tests can see when they are destroyed.
class NoticeVariantsTest : public ::testing::Test
{
protected:
    void open(double width)
    {
        window = std::make_unique<platform::Window>(QRectF(0, 0, width, 812));
        screen = new platform::ViewController(window.get());
        window->setRootViewController(screen);
        window->makeKeyAndVisible();
    }
    void showAlert(double width)
    {
        open(width);
        // The alert puts itself over the given screen, just as the sensitive-data notice does.
        alert = JurisdictionNoticeAlertView::showInViewController(screen);
        settle();
    }
    void showPrivacy(double width)
    {
        open(width);
        // showPrivacy is handed no screen; the view attaches itself to the key window, as the
        // layout test checks.
        privacy = NVLRQPrivacyView::showPrivacy(nullptr, nullptr);
        settle();
    }
    void settle()
    {
        window->layoutIfNeeded();
        // After layout, pending events are processed so anything queued on the event loop has run
        // before the assertions.
        QCoreApplication::processEvents();
    }
    QRectF onWindow(platform::View *view) const { return view->convertRectToView(view->bounds(), nullptr); }
    void tap(platform::View *view) { window->tapAt(onWindow(view).center()); }
    // Empty until an exit has been requested; then it holds the requested status.
    std::optional<int> exitStatus() const { return platform::Application::shared()->requestedExitStatus(); }

    std::unique_ptr<platform::Window> window;
    platform::ViewController *screen = nullptr;
    QPointer<JurisdictionNoticeAlertView> alert;
    QPointer<NVLRQPrivacyView> privacy;
};

} // namespace

TEST_F(NoticeVariantsTest, AlertLayoutScalesWithTheKeyWindow)
{
    for (const double width : {375.0, 414.0}) {
        SCOPED_TRACE(width);
        showAlert(width);
        const double s = width / 375;
        EXPECT_EQ(alert->frame(), QRectF(0, 0, width, 812));
        EXPECT_EQ(screen->view()->subviews().last(), alert.data());
        const QRectF panel = onWindow(alert->centerView());
        EXPECT_NEAR(panel.width(), 315 * s, 0.01);
        // The alert's panel is 200 scaled points tall, far shorter than the notices, since it
        // holds only a title, one linked text and two buttons.
        EXPECT_NEAR(panel.height(), 200 * s, 0.01);
        EXPECT_NEAR(panel.center().y(), 406, 0.01);
        EXPECT_NEAR(onWindow(alert->titleLabel()).top() - panel.top(), 22 * s, 0.01);
        // The protocol label is 285 scaled points wide inside the 315-point panel.
        EXPECT_NEAR(onWindow(alert->protocolLabel()).width(), 285 * s, 0.01);
        for (platform::Button *button : {alert->cancelButton(), alert->checkButton()}) {
            EXPECT_NEAR(onWindow(button).width(), 110 * s, 0.01);
            EXPECT_NEAR(onWindow(button).height(), 35 * s, 0.01);
            EXPECT_NEAR(panel.bottom() - onWindow(button).bottom(), 22 * s, 0.01);
        }
        EXPECT_EQ(alert->titleLabel()->textColor(), QColor(51, 51, 51));
        EXPECT_EQ(alert->cancelButton()->title(), "退出应用");
        alert->onHide();
    }
}

TEST_F(NoticeVariantsTest, AgreeingReportsStoresAndRemovesTheAlert)
{
    showAlert(375);
    tap(alert->checkButton());
    EXPECT_EQ(platform::SharingKit::consentReports(), QList<bool>({true}));
    // The alert stores its answer under the sensitive-data notice's key, so agreeing to either one
    // records the same consent.
    EXPECT_TRUE(platform::UserDefaults::standard()->boolForKey(JurisdictionNoticeView::storedKey()));
    EXPECT_FALSE(screen->view()->subviews().contains(alert.data()));
    // The alert is removed from the view at once but destroyed only after the clock advances.
    platform::Clock::advance(1);
    EXPECT_TRUE(alert.isNull());
    EXPECT_FALSE(exitStatus().has_value());
}

TEST_F(NoticeVariantsTest, QuittingEndsTheApplicationAFifthOfASecondLater)
{
    showAlert(375);
    tap(alert->cancelButton());
    // 0.19 s into the 0.2 s delay: no exit yet, nothing stored or reported, and the alert is still
    // there.
    platform::Clock::advance(0.19);
    EXPECT_FALSE(exitStatus().has_value());
    EXPECT_FALSE(alert.isNull()) << "the alert stays until the end";
    EXPECT_FALSE(platform::UserDefaults::standard()->contains(JurisdictionNoticeView::storedKey()));
    EXPECT_TRUE(platform::SharingKit::consentReports().isEmpty());
    // Agreeing meanwhile is reported and stored, and the end still comes.
    tap(alert->checkButton());
    // Agreeing during the delay is stored at once, before the pending exit fires.
    EXPECT_TRUE(platform::UserDefaults::standard()->boolForKey(JurisdictionNoticeView::storedKey()));
    platform::Clock::advance(0.01);
    // 0.19 + 0.01 completes the 0.2 s delay, so status 0 is requested despite the agreement.
    EXPECT_EQ(exitStatus(), 0);
}

TEST_F(NoticeVariantsTest, OnlyTheAgreementWordsOpenThePrivacyPage)
{
    showAlert(375);
    platform::LinkLabel *label = alert->protocolLabel();
    // Exactly one link range in the label.
    ASSERT_EQ(label->links().size(), 1);
    const QString text = label->text();
    // Slicing the text by the link's start and length must give the agreement words alone, without
    // the marks around them.
    EXPECT_EQ(text.mid(label->links()[0].start, label->links()[0].length), "用户和隐私协议") << "not the marks";
    EXPECT_EQ(label->highlightedTextColor(), QColor("#278BEA"));
    EXPECT_EQ(label->linkAttributes().color, QColor("#278BEA"));
    // Links are drawn in the blue given by the hex value and turn black while pressed.
    EXPECT_EQ(label->activeLinkAttributes().color, QColor("#000000"));

    // The alert and the sensitive-data notice (which has no link of its own) answer a selected
    // link alike.
    for (const bool isAlert : {true, false}) {
        SCOPED_TRACE(isAlert ? "alert" : "notice");
        // Both pop-ups are driven through the LinkLabelDelegate interface, so they are checked the
        // same way.
        platform::LinkLabelDelegate *popup = nullptr;
        // Stays null for the notice, which has no link label of its own; its didSelectLink is
        // called with a null label.
        platform::LinkLabel *from = nullptr;
        if (isAlert) {
            showAlert(375);
            popup = alert;
            from = alert->protocolLabel();
        } else {
            // A new window each pass, so nothing presented by the alert pass is carried over.
            open(375);
            popup = JurisdictionNoticeView::showInViewController(screen);
        }
        popup->didSelectLink(from, "protocol");
        // Of the three names tried, only "privacy" opens a page; "Privacy" shows that the match is
        // case-sensitive.
        popup->didSelectLink(from, "Privacy");
        EXPECT_EQ(screen->presentedViewController(), nullptr);
        popup->didSelectLink(from, "privacy");
        // The page comes wrapped in a navigation controller that holds exactly one controller.
        auto *shown = qobject_cast<platform::NavigationController *>(screen->presentedViewController());
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->viewControllers().size(), 1);
        auto *page = qobject_cast<QXOutLinkViewController *>(shown->topViewController());
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->titleStr(), "用户和隐私协议");
        // The page's address comes from the privacyPageURL configuration entry.
        EXPECT_EQ(page->urlStr(), platform::Configuration::instance().string("privacyPageURL"));
        EXPECT_TRUE(page->scrollEnabled());
        ASSERT_TRUE(shown->navigationBar()->standardAppearance());
        // The standard and scroll-edge appearances are both black, so the bar keeps the same look
        // whether or not content has scrolled beneath it.
        EXPECT_EQ(shown->navigationBar()->standardAppearance()->backgroundColor, QColor(Qt::black));
        EXPECT_EQ(shown->navigationBar()->standardAppearance()->titleTextAttributes.foregroundColor, QColor(Qt::white));
        ASSERT_TRUE(shown->navigationBar()->scrollEdgeAppearance());
        EXPECT_EQ(shown->navigationBar()->scrollEdgeAppearance()->backgroundColor, QColor(Qt::black));
    }
}

TEST_F(NoticeVariantsTest, PrivacyNoticeLayoutScalesWithTheKeyWindow)
{
    struct Case
    {
        double width;
        QSizeF panel, band;
    };
    // Expected sizes are worked out in the table: at 414 the factor is 1.104, so 315×523 becomes
    // 347.76×577.392 and the 154-point band becomes 170.016.
    const Case cases[] = {{375, {315, 523}, {315, 154}}, {414, {347.76, 577.392}, {347.76, 170.016}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.width);
        showPrivacy(c.width);
        const double s = c.width / 375;
        // Unlike the alert, the privacy notice lies directly on the window as its topmost subview.
        EXPECT_EQ(privacy->superview(), window.get());
        EXPECT_EQ(window->subviews().last(), privacy.data());
        const QRectF panel = onWindow(privacy->centerView());
        EXPECT_NEAR(panel.width(), c.panel.width(), 0.01);
        EXPECT_NEAR(panel.height(), c.panel.height(), 0.01);
        EXPECT_NEAR(panel.center().x(), c.width / 2, 0.01);
        const QRectF band = onWindow(privacy->topView());
        EXPECT_NEAR(band.width(), c.band.width(), 0.01);
        EXPECT_NEAR(band.height(), c.band.height(), 0.01);
        // The header band starts at the panel's top-left corner and shares its width.
        EXPECT_EQ(band.topLeft(), panel.topLeft());
        const QRectF close = onWindow(privacy->closeView());
        EXPECT_NEAR(close.width(), 22 * s, 0.01);
        // The close image lies 18 scaled points below the panel, outside it, and is centred under
        // it.
        EXPECT_NEAR(close.top() - panel.bottom(), 18 * s, 0.01);
        EXPECT_NEAR(close.center().x(), panel.center().x(), 0.01);
        const QStringList names{"用户证件号", "出生日期", "手机号码", "联系电话", "电子邮箱"};
        for (int number = 1; number <= 5; ++number) {
            // titleView and pointView take 1-based numbers, so names.at(number - 1) pairs each
            // item with its label.
            EXPECT_EQ(privacy->titleView(number)->text(), names.at(number - 1));
            EXPECT_NEAR(onWindow(privacy->titleView(number)).center().y(), onWindow(privacy->pointView(number)).center().y(), 0.01);
        }
        // Dots follow each other with 21 scaled points between them, the same spacing as the
        // five-item notice.
        EXPECT_NEAR(onWindow(privacy->pointView(2)).top() - onWindow(privacy->pointView(1)).bottom(), 21 * s, 0.01);
        EXPECT_NEAR(onWindow(privacy->lineView()).top() - onWindow(privacy->titleView(5)).bottom(), 8 * s, 0.01);
        // As in the other notices, the separator keeps a 1-point height at every width.
        EXPECT_DOUBLE_EQ(privacy->lineView()->frame().height(), 1);
        privacy->onHide();
    }
}

// Views lie above the ones made before them, so each pop-up makes its views in one fixed order
// (a parent's subviews keep the order in which they were added).
TEST_F(NoticeVariantsTest, PopupsMakeTheirViewsInTheirOrder)
{
    using Views = QList<platform::View *>;
    // Generic lambda giving each dot followed by its item for all five, in one order shared by the
    // notice and the privacy view.
    const auto items = [](auto *popup) {
        return Views{popup->pointView1(), popup->titleView1(), popup->pointView2(), popup->titleView2(),
                     popup->pointView3(), popup->titleView3(), popup->pointView4(), popup->titleView4(),
                     popup->pointView5(), popup->titleView5()};
    };

    showAlert(375);
    EXPECT_EQ(alert->centerView()->subviews(),
              (Views{alert->titleLabel(), alert->protocolLabel(), alert->cancelButton(), alert->checkButton()}));

    auto *notice = JurisdictionNoticeView::showInViewController(screen);
    const Views shown = notice->centerView()->subviews();
    ASSERT_EQ(shown.size(), 10);
    // mid(1) skips the header band, which has no accessor; of the five items, only the third pair
    // appears in the shown notice.
    EXPECT_EQ(shown.mid(1), (Views{notice->titleLabel(), notice->textView(), notice->pointView3(),
                                   notice->titleView3(), notice->lineView(), notice->textView2(),
                                   notice->titleView6(), notice->cancelButton(), notice->checkButton()}))
        << "after the header band";

    // Built with Build::Nothing and filled by hand, so the five-item form's order can be checked.
    auto *fiveItems = new JurisdictionNoticeView(QRectF(0, 0, 375, 812), JurisdictionNoticeView::Build::Nothing);
    screen->view()->addSubview(fiveItems);
    fiveItems->initSubviews();
    // Title and body text first, then the five dot-and-item pairs, then the separator, the second
    // text, titleView6 and the two buttons.
    EXPECT_EQ(fiveItems->centerView()->subviews(),
              (Views{fiveItems->titleLabel(), fiveItems->textView()} + items(fiveItems)
               + Views{fiveItems->lineView(), fiveItems->textView2(), fiveItems->titleView6(),
                       fiveItems->cancelButton(), fiveItems->checkButton()}));

    showPrivacy(375);
    // The close view is added after the panel, so it lies above it.
    EXPECT_EQ(privacy->subviews(), (Views{privacy->centerView(), privacy->closeView()}));
    // The header band comes first, so every other view on the panel lies over it.
    EXPECT_EQ(privacy->centerView()->subviews(),
              (Views{privacy->topView(), privacy->titleLabel(), privacy->imgView(), privacy->textView()}
               + items(privacy.data()) + Views{privacy->lineView(), privacy->textView2()}));
}

// The notice keeps no delegate that has gone: nothing dangles, and closing goes on as usual.
TEST_F(NoticeVariantsTest, PrivacyNoticeForgetsADelegateThatHasGone)
{
    // Deriving from QObject lets the view watch the delegate's destruction.
    struct Watcher : QObject, NVLRQPrivacyViewDelegate
    {
    };
    open(375);
    auto *watcher = new Watcher;
    privacy = NVLRQPrivacyView::showPrivacy(nullptr, watcher);
    EXPECT_EQ(privacy->delegate(), watcher);
    delete watcher;
    // Deleting the watcher clears the delegate at once instead of leaving a dangling pointer.
    EXPECT_EQ(privacy->delegate(), nullptr);
    settle();
    // Closing still works with no delegate left.
    tap(privacy->closeView());
    EXPECT_EQ(privacy->superview(), nullptr);

    // One that could not be watched is not kept at all.
    struct Plain : NVLRQPrivacyViewDelegate
    {
    } plain;
    // Captures log output for as long as it lives, so the warning can be checked.
    const testsupport::LogLines log;
    privacy = NVLRQPrivacyView::showPrivacy(nullptr, &plain);
    // A delegate that is not a QObject is refused rather than stored, and a warning is logged.
    EXPECT_EQ(privacy->delegate(), nullptr);
    EXPECT_TRUE(log.contains("cannot be held weakly"));
}

TEST_F(NoticeVariantsTest, PrivacyNoticeClosesOnlyByItsCloseImageAndStoresNothing)
{
    showPrivacy(375);
    // Tapping the dimmed background or the panel itself leaves the view on the window; only the
    // close image dismisses it.
    tap(privacy);
    tap(privacy->centerView());
    EXPECT_EQ(privacy->superview(), window.get()) << "the dimmed area and the panel do nothing";
    // The pop of body text 1 runs 0.3 s on the clock and leaves it at its own size.
    privacy->addPopupAnimation();
    // The manual clock drives the animation: 0.3 s runs it to the end, leaving an identity
    // transform and no running animation.
    platform::Clock::advance(0.3);
    EXPECT_EQ(privacy->textView()->transform(), QTransform());
    EXPECT_EQ(platform::Animation::runningCount(), 0);
    tap(privacy->closeView());
    // Closing removes the view at once; it is destroyed only after the clock advances.
    EXPECT_EQ(privacy->superview(), nullptr);
    platform::Clock::advance(1);
    EXPECT_TRUE(privacy.isNull());
    // Closing requests no exit, sends no report and stores nothing.
    EXPECT_FALSE(exitStatus().has_value());
    EXPECT_TRUE(platform::SharingKit::consentReports().isEmpty());
    EXPECT_FALSE(platform::UserDefaults::standard()->contains(JurisdictionNoticeView::storedKey()));

    NVLRQPrivacyView::onAbort();
    // onAbort requests exit status 0 with no 0.2 s delay.
    EXPECT_EQ(exitStatus(), 0) << "at once";
}
