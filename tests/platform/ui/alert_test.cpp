// Old-style alert views and alert controllers.
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/AlertViewDelegate.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"

#include <QCoreApplication>
#include <QPointer>
#include <gtest/gtest.h>

using namespace platform;

namespace {

// Delegate that logs each callback as "clicked i", "will i" or "did i", so tests can check both
// which callbacks fire and in what order.
class Recorder : public AlertViewDelegate
{
public:
    QStringList events;
    void clickedButtonAtIndex(AlertView *, int i) override { events << QStringLiteral("clicked %1").arg(i); }
    void willDismissWithButtonIndex(AlertView *, int i) override { events << QStringLiteral("will %1").arg(i); }
    void didDismissWithButtonIndex(AlertView *, int i) override { events << QStringLiteral("did %1").arg(i); }
};

// Keeps showing whatever button is tapped.
class StubbornAlert : public AlertView
{
public:
    using AlertView::AlertView;
    // An empty override keeps the alert on screen after a tap, while the clicked callback still
    // reaches the delegate.
    void dismissWithClickedButtonIndex(int, bool) override {}
};

// One row of the index table: the constructor inputs (cancel title and other titles), then the
// expected cancel index, first-other index and full title order.
struct IndexCase
{
    QString cancel;
    QStringList others;
    // -1 when no cancel title is given.
    int cancelIndex;
    // -1 when the list of other titles is empty.
    int firstOther;
    QStringList titles;
};

class AlertIndexTest : public ::testing::TestWithParam<IndexCase>
{
};

// A given cancel button takes index 0 and shifts the others up by one. For example, cancel 取消 with
// others 一, 二, 三 gives the titles 取消, 一, 二, 三 and firstOther 1. Without a cancel button, the
// others start at 0.
TEST_P(AlertIndexTest, FollowsThePhonesIndexRules)
{
    const IndexCase &c = GetParam();
    AlertView alert(QStringLiteral("提醒"), QString(), nullptr, c.cancel, c.others);
    EXPECT_EQ(alert.cancelButtonIndex(), c.cancelIndex);
    EXPECT_EQ(alert.firstOtherButtonIndex(), c.firstOther);
    // ASSERT stops the test before the loop reads past the expected titles if the counts differ.
    ASSERT_EQ(alert.numberOfButtons(), c.titles.size());
    for (int i = 0; i < c.titles.size(); ++i)
        EXPECT_EQ(alert.buttonTitleAtIndex(i), c.titles[i]);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AlertIndexTest,
    ::testing::Values(IndexCase{"取消", {"确定"}, 0, 1, {"取消", "确定"}},
                      IndexCase{"取消", {}, 0, -1, {"取消"}},
                      IndexCase{QString(), {"是", "否"}, -1, 0, {"是", "否"}},
                      IndexCase{"取消", {"一", "二", "三"}, 0, 1, {"取消", "一", "二", "三"}}));

TEST(AlertViewShow, TapsTellTheDelegateInOrderAndDismiss)
{
    Window window;
    window.makeKeyAndVisible();
    Recorder recorder;
    auto *alert = new AlertView(QStringLiteral("提醒"), QStringLiteral("您收到一条消息，是否点击查看？"),
                                &recorder, QStringLiteral("取消"), {QStringLiteral("确定")});
    QPointer<AlertView> guard(alert);
    // Added buttons come after the constructor's: 取消 is 0 and 确定 is 1, so 稍后 gets 2.
    EXPECT_EQ(alert->addButtonWithTitle(QStringLiteral("稍后")), 2);
    // show attaches the alert to the key window, which the next line checks.
    alert->show();
    EXPECT_EQ(alert->superview(), &window);
    ASSERT_NE(alert->buttonAtIndex(1), nullptr);
    // A real tap in the middle of the "确定" button.
    window.layoutIfNeeded();
    // Converting the bounds to window coordinates (nullptr target) lets tapAt hit the centre of 确定
    // once layout has placed it.
    const QRectF rect = alert->buttonAtIndex(1)->convertRectToView(alert->buttonAtIndex(1)->bounds(), nullptr);
    window.tapAt(rect.center());
    // The delegate hears clicked, then will-dismiss, then did-dismiss, all with the tapped index
    // 1.
    EXPECT_EQ(recorder.events, (QStringList{"clicked 1", "will 1", "did 1"}));
    EXPECT_EQ(alert->superview(), nullptr);
    // Dismissal detaches the alert and leaves its deletion to a deferred delete. Flushing those
    // events lets the QPointer turn null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull());
}

TEST(AlertViewShow, ASubclassMayRefuseToClose)
{
    Window window;
    window.makeKeyAndVisible();
    Recorder recorder;
    auto *alert = new StubbornAlert(QStringLiteral("协议"), QString(), &recorder, QString(),
                                    {QStringLiteral("同意"), QStringLiteral("不同意")});
    alert->show();
    // A real button tap and clickButtonAtIndex both reach the clicked callback. No will/did events
    // follow, because the override never dismisses.
    alert->buttonAtIndex(0)->tap();
    alert->clickButtonAtIndex(1);
    EXPECT_EQ(recorder.events, (QStringList{"clicked 0", "clicked 1"}));
    EXPECT_TRUE(alert->isShowing());
    EXPECT_EQ(alert->superview(), &window);
    // Calling the base implementation explicitly bypasses the override, so the alert does close.
    alert->AlertView::dismissWithClickedButtonIndex(0, false);
    EXPECT_FALSE(alert->isShowing());
}

TEST(AlertControllerShow, ActionsRunAfterTheDismissal)
{
    Window window;
    ViewController root;
    window.setRootViewController(&root);
    window.makeKeyAndVisible();
    auto *sheet = new AlertController(QString(), QString(), AlertController::Style::ActionSheet);
    QStringList ran;
    sheet->addAction({QStringLiteral("保存图片"), AlertAction::Style::Default, [&] {
                          // The handler records whether the sheet is still presented when it runs.
                          // Getting "save" shows that the dismissal happened before the action.
                          ran << (root.presentedViewController() ? "still shown" : "save");
                      }});
    sheet->addAction({QStringLiteral("取消"), AlertAction::Style::Cancel, [&] { ran << "cancel"; }});
    root.present(sheet, false);
    // Presenting puts the controller's view topmost among the window's subviews.
    EXPECT_EQ(window.subviews().last(), sheet->view());
    window.layoutIfNeeded();
    Button *save = sheet->buttonForAction(0);
    window.tapAt(save->convertRectToView(save->bounds(), nullptr).center());
    EXPECT_EQ(ran, QStringList{"save"});
    EXPECT_EQ(root.presentedViewController(), nullptr);

    auto *alert = new AlertController(QStringLiteral("提示"), QStringLiteral("确定退出？"),
                                      AlertController::Style::Alert);
    alert->addAction({QStringLiteral("取消"), AlertAction::Style::Cancel, [&] { ran << "cancel"; }});
    root.present(alert, false);
    window.tapAt({10, 10}); // outside an alert nothing happens
    EXPECT_EQ(root.presentedViewController(), alert);
    // tapAction takes the same path as a tap: the alert is dismissed, then the cancel handler
    // appends to ran.
    alert->tapAction(0);
    EXPECT_EQ(ran, (QStringList{"save", "cancel"}));
}

} // namespace

namespace {

// Grey texts and marks take the platform's grey, 50 % white, not Qt's lighter #A0A0A4.
TEST(PlatformGrey, GreyTextsAndMarksAreHalfWhite)
{
    const QColor grey(128, 128, 128);
    AlertController sheet(QStringLiteral("标题"), QStringLiteral("说明"), AlertController::Style::ActionSheet);
    sheet.addAction({QStringLiteral("保存图片"), AlertAction::Style::Default, {}});
    QStringList greyTexts;
    // Collects the text of every Label in the sheet whose colour exactly equals the grey. The sort
    // makes the check independent of child order.
    for (const Label *label : sheet.view()->findChildren<Label *>())
        if (label->textColor() == grey)
            greyTexts << label->text();
    greyTexts.sort();
    EXPECT_EQ(greyTexts, QStringList({"标题", "说明"})) << "the sheet's title and message";
    // A default-style action button uses the same grey for its disabled title.
    EXPECT_EQ(sheet.buttonForAction(0)->titleColor(Control::Disabled), grey);

    // A system-type button and a gray-style activity indicator share the grey too.
    Button systemButton(Button::Type::System);
    EXPECT_EQ(systemButton.titleColor(Control::Disabled), grey);
    EXPECT_EQ(ActivityIndicatorView(ActivityIndicatorView::Style::Gray).color(), grey);
}

} // namespace
