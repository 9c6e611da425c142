// The sensitive-data notice: its scaled layout, what accepting and declining do, and the
// five-item form.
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
#include <QSet>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Fixture for one notice at a time: a window of a chosen width, a root screen, and a QPointer to
// the notice, which turns null once the notice is deleted so tests can see when it is really gone.
class JurisdictionNoticeTest : public ::testing::Test
{
protected:
    // The unique_ptr owns the window, so calling this again destroys the previous window before
    // building the next one; the 812-point height stays fixed while the width varies per test.
    void open(double width)
    {
        window = std::make_unique<platform::Window>(QRectF(0, 0, width, 812));
        screen = new platform::ViewController(window.get());
        window->setRootViewController(screen);
        window->makeKeyAndVisible();
    }
    void show(double width)
    {
        // Opens the window, then lets the notice place itself over the screen and settles layout,
        // so every frame read afterwards is final.
        open(width);
        notice = JurisdictionNoticeView::showInViewController(screen);
        settle();
    }
    void settle()
    {
        // Layout runs from the outside in, first the window, then the notice, then its panel, so
        // the panel's subviews are placed before any frame is compared.
        window->layoutIfNeeded();
        notice->layoutIfNeeded();
        notice->centerView()->layoutIfNeeded();
    }
    // Passing nullptr converts the bounds into window coordinates, so views nested at different
    // depths can be compared with each other directly.
    QRectF onWindow(platform::View *view) const { return view->convertRectToView(view->bounds(), nullptr); }
    // Taps the view's centre through the window's own hit testing, as a finger would, so a view
    // covered by another does not receive the touch.
    void tap(platform::View *view) { window->tapAt(onWindow(view).center()); }

    std::unique_ptr<platform::Window> window;
    platform::ViewController *screen = nullptr;
    // Guarded pointer; the accepting test depends on it reading null after the notice is
    // destroyed.
    QPointer<JurisdictionNoticeView> notice;
};

} // namespace

TEST_F(JurisdictionNoticeTest, ScaledLayoutAtThreeWidths)
{
    // Each pass calls show, which builds a new window, so the three widths share no state and
    // their order does not matter.
    for (const double width : {375.0, 414.0, 320.0}) {
        SCOPED_TRACE(width);
        show(width);
        // Scale against the 375-point design width: at 414 it is 1.104, so the 315-point panel
        // becomes 347.76; at 320 it is about 0.853, giving 268.8.
        const double s = width / 375;
        EXPECT_EQ(notice->frame(), QRectF(0, 0, width, 812));
        EXPECT_EQ(notice->superview(), screen->view()) << "laid over the screen's view";
        EXPECT_EQ(screen->view()->subviews().last(), notice.data());
        const QRectF panel = onWindow(notice->centerView());
        EXPECT_NEAR(panel.width(), 315 * s, 0.01);
        EXPECT_NEAR(panel.height(), 480 * s, 0.01);
        EXPECT_NEAR(panel.center().x(), width / 2, 0.01);
        // The panel is centred in the 812-point window, so its vertical centre stays at 406 at
        // every width.
        EXPECT_NEAR(panel.center().y(), 406, 0.01);
        for (platform::Button *button : {notice->cancelButton(), notice->checkButton()}) {
            const QRectF frame = onWindow(button);
            EXPECT_NEAR(frame.width(), 110 * s, 0.01);
            EXPECT_NEAR(frame.height(), 35 * s, 0.01);
            // Both buttons have the same scaled size and sit 22 scaled points above the panel's
            // bottom edge.
            EXPECT_NEAR(panel.bottom() - frame.bottom(), 22 * s, 0.01);
        }
        // The cancel button is inset 20 scaled points from the panel's left edge and the check
        // button the same amount from its right edge.
        EXPECT_NEAR(onWindow(notice->cancelButton()).left() - panel.left(), 20 * s, 0.01);
        EXPECT_NEAR(panel.right() - onWindow(notice->checkButton()).right(), 20 * s, 0.01);
        // The separator keeps a 1-point height at every width while its 295-point width scales.
        EXPECT_DOUBLE_EQ(notice->lineView()->frame().height(), 1) << "not scaled";
        EXPECT_NEAR(notice->lineView()->frame().width(), 295 * s, 0.01);
        EXPECT_NEAR(notice->textView2()->frame().width(), 283 * s, 0.01);
        // Body text 1 has no fixed scaled height; it is sized to its lines, so only a lower bound
        // is checked.
        EXPECT_GT(notice->textView()->frame().height(), 30) << "body text 1 takes the height of its lines";
        EXPECT_EQ(notice->titleView3()->text(), "手机号码");
        EXPECT_EQ(notice->checkButton()->title(), "同意");
        EXPECT_EQ(notice->cancelButton()->title(), "暂不使用");
        // The notice takes every touch over the screen.
        EXPECT_TRUE(window->hitTest(QPointF(5, 5))->isDescendantOfView(notice) || window->hitTest(QPointF(5, 5)) == notice);
        // Hides the notice before the next width is tried.
        notice->onHide();
    }
}

TEST_F(JurisdictionNoticeTest, AcceptingReportsStoresAndRemoves)
{
    show(375);
    tap(notice->checkButton());
    // Accepting sends exactly one consent report, and its value is true.
    EXPECT_EQ(platform::SharingKit::consentReports(), QList<bool>({true}));
    EXPECT_TRUE(platform::UserDefaults::standard()->boolForKey("JurisdictionNotice"));
    // The notice leaves the screen's view at once but is destroyed only after the manual clock
    // moves on, which the next two lines check.
    EXPECT_FALSE(screen->view()->subviews().contains(notice.data()));
    platform::Clock::advance(1);
    EXPECT_TRUE(notice.isNull());
    // Accepting never requests an exit.
    EXPECT_FALSE(platform::Application::shared()->requestedExitStatus().has_value());
}

TEST_F(JurisdictionNoticeTest, DecliningEndsTheApplicationAfterAFifthOfASecond)
{
    show(375);
    tap(notice->cancelButton());
    // 0.19 s is just short of the 0.2 s delay that declining starts, so no exit has been requested
    // yet.
    platform::Clock::advance(0.19);
    EXPECT_FALSE(platform::Application::shared()->requestedExitStatus().has_value());
    // Accepting in the meantime is stored and reported, but the end still comes.
    tap(notice->checkButton());
    // 0.19 + 0.01 reaches the 0.2 s mark, so exit status 0 is requested even though the check
    // button was tapped in between.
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
    // contains rather than boolForKey, so a stored false would also fail; declining must leave no
    // entry at all.
    EXPECT_FALSE(platform::UserDefaults::standard()->contains("JurisdictionNotice"));
    EXPECT_TRUE(platform::SharingKit::consentReports().isEmpty());
    EXPECT_FALSE(notice.isNull()) << "the notice stays until the end";
}

// The five-item form: the program never shows it, but it is built in full when asked for,
// and only on a notice that has built nothing yet.
TEST_F(JurisdictionNoticeTest, FiveItemFormAtTwoWidths)
{
    const QStringList names{"用户证件号", "出生日期", "手机号码", "联系电话", "电子邮箱"};
    for (const double width : {375.0, 414.0}) {
        SCOPED_TRACE(width);
        open(width);
        notice = new JurisdictionNoticeView(QRectF(0, 0, width, 812), JurisdictionNoticeView::Build::Nothing);
        screen->view()->addSubview(notice);
        EXPECT_TRUE(notice->subviews().isEmpty());
        notice->initSubviews();
        settle();
        const double s = width / 375;

        const QList<platform::View *> dots{notice->pointView1(), notice->pointView2(), notice->pointView3(),
                                           notice->pointView4(), notice->pointView5()};
        const QList<platform::Label *> items{notice->titleView1(), notice->titleView2(), notice->titleView3(),
                                             notice->titleView4(), notice->titleView5()};
        // Exactly the named views, no header band.
        QList<platform::View *> named{notice->titleLabel(), notice->textView(), notice->lineView(), notice->textView2(),
                                      notice->titleView6(), notice->cancelButton(), notice->checkButton()};
        named << dots;
        for (platform::Label *item : items)
            named << item;
        const QList<platform::View *> onPanel = notice->centerView()->subviews();
        // Comparing as sets checks which views are on the panel regardless of order; the order
        // itself is checked in the other test file.
        EXPECT_EQ(QSet<platform::View *>(onPanel.cbegin(), onPanel.cend()),
                  QSet<platform::View *>(named.cbegin(), named.cend()));
        // 7 named views plus 5 dots plus 5 items give 17, so no extra view such as a header band
        // is on the panel.
        EXPECT_EQ(onPanel.size(), 17);

        const QRectF panel = onWindow(notice->centerView());
        EXPECT_NEAR(panel.width(), 315 * s, 0.01);
        // This form's panel is 538 scaled points tall against 480 for the notice that is shown.
        EXPECT_NEAR(panel.height(), 538 * s, 0.01);
        EXPECT_NEAR(panel.center().x(), width / 2, 0.01);
        EXPECT_NEAR(panel.center().y(), 406, 0.01);
        const QRectF title = onWindow(notice->titleLabel());
        EXPECT_EQ(notice->titleLabel()->text(), "感谢您的信任并使用Tavix-家长端。");
        EXPECT_EQ(notice->titleLabel()->textColor(), QColor("#FFFFFF"));
        EXPECT_NEAR(title.top() - panel.top(), 22 * s, 0.01);
        EXPECT_NEAR(title.left() - panel.left(), 16 * s, 0.01);
        EXPECT_NEAR(title.height(), 16 * s, 0.01);
        const QRectF text = onWindow(notice->textView());
        EXPECT_NEAR(text.top() - title.bottom(), 22 * s, 0.01);
        EXPECT_NEAR(text.width(), 283 * s, 0.01);
        // Here body text 1 has a fixed scaled height of 70, unlike the shown notice, where it
        // follows its lines.
        EXPECT_NEAR(text.height(), 70 * s, 0.01);
        EXPECT_NEAR(text.center().x(), panel.center().x(), 0.01);
        for (int i = 0; i < 5; ++i) {
            SCOPED_TRACE(i + 1);
            const QRectF dot = onWindow(dots[i]);
            const QRectF item = onWindow(items[i]);
            // The first dot is measured from the bottom of body text 1 with a 22-point gap, each
            // later one from the previous dot with 21; at 375 the second dot's top lies 21 points
            // below the first dot's bottom.
            const double above = i == 0 ? text.bottom() : onWindow(dots[i - 1]).bottom();
            EXPECT_NEAR(dot.top() - above, (i == 0 ? 22 : 21) * s, 0.01);
            // The dots line up with the left edge of body text 1, with no extra inset.
            EXPECT_NEAR(dot.left(), text.left(), 0.01);
            EXPECT_NEAR(dot.width(), 5 * s, 0.01);
            EXPECT_NEAR(dot.height(), 5 * s, 0.01);
            EXPECT_EQ(dots[i]->backgroundColor(), QColor(47, 194, 140));
            // The corner radius is checked as a fixed 2.5 at both widths, while the dot's size
            // scales.
            EXPECT_DOUBLE_EQ(dots[i]->cornerRadius(), 2.5);
            EXPECT_EQ(items[i]->text(), names[i]);
            EXPECT_EQ(items[i]->textColor(), QColor(51, 51, 51));
            EXPECT_NEAR(item.left() - dot.right(), 7 * s, 0.01);
            EXPECT_NEAR(item.center().y(), dot.center().y(), 0.01);
            EXPECT_NEAR(item.width(), 100 * s, 0.01);
            EXPECT_NEAR(item.height(), 20 * s, 0.01);
        }
        const QRectF line = onWindow(notice->lineView());
        // The separator starts 8 scaled points below the fifth item, and body text 2 starts right
        // at the separator's bottom with no gap.
        EXPECT_NEAR(line.top() - onWindow(notice->titleView5()).bottom(), 8 * s, 0.01);
        EXPECT_DOUBLE_EQ(line.height(), 1);
        EXPECT_NEAR(onWindow(notice->textView2()).top(), line.bottom(), 0.01);
        for (platform::Button *button : {notice->cancelButton(), notice->checkButton()})
            EXPECT_NEAR(panel.bottom() - onWindow(button).bottom(), 22 * s, 0.01);

        notice->initSubviews();
        // Compares the ordered lists, so the second call may neither add views nor reorder them.
        EXPECT_EQ(notice->centerView()->subviews(), onPanel) << "a second build is refused";
        notice->onHide();
    }
    // The notice shown names one item, and does not take the five-item form over it.
    show(375);
    // The shown notice holds 10 subviews; calling initSubviews on it afterwards must leave that
    // list exactly as it was.
    const QList<platform::View *> shown = notice->centerView()->subviews();
    EXPECT_EQ(shown.size(), 10) << "header band, title, two texts, one item, line, closing line, two buttons";
    notice->initSubviews();
    EXPECT_EQ(notice->centerView()->subviews(), shown);
}
