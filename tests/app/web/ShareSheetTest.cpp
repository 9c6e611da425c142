// The share sheet: its targets and layout at three screen widths, what a tap passes on, and
// closing; the share menu item view.
#include "app/web/QXShareMenuItemView.h"
#include "app/web/QXShareKitTool.h"
#include "app/web/QXShareView.h"
#include "platform/foundation/Clock.h"
#include "platform/kits/sharing/SharingKit.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/SpringAnimation.h"
#include "platform/ui/Window.h"

#include <QCoreApplication>
#include <QPointer>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Fixture that opens one share sheet per test on top of a fresh key window, and watches the sheet
// and its window through QPointer so a test can see either one being deleted.
class ShareSheetTest : public ::testing::Test
{
protected:
    // Builds the main screen at the given size before the sheet, lays out the sheet's window, then
    // moves the test clock one second so the spring-in has settled; the first test checks for the
    // identity transform right after this returns.
    QXShareView *open(bool hideDownload, double width = 375, double height = 812)
    {
        screen = std::make_unique<platform::Window>(QRectF(0, 0, width, height));
        screen->makeKeyAndVisible();
        sheet = new QXShareView(hideDownload, QUrl());
        // Kept apart from the sheet so TearDown can still reach the window once the sheet pointer
        // has gone null.
        sheetWindow = sheet->window();
        sheet->window()->layoutIfNeeded();
        platform::Clock::advance(1);
        return sheet;
    }

    // If a test already deleted the window, the QPointer reads null here and deleting null does
    // nothing, so the window is never deleted twice.
    void TearDown() override { delete sheetWindow.data(); }

    // The view's bounds converted with a null target view; the tests compare the result with
    // rectangles measured on the screen, such as the full 375 by 812 sheet.
    static QRectF onWindow(platform::View *view) { return view->convertRectToView(view->bounds(), nullptr); }
    void tap(platform::View *view) { sheetWindow->tapAt(onWindow(view).center()); }

    std::unique_ptr<platform::Window> screen;
    QPointer<QXShareView> sheet;
    QPointer<platform::Window> sheetWindow;
};

TEST_F(ShareSheetTest, TargetsSplitThePanelAndTitlesFollowTheScreenWidth)
{
    struct Case
    {
        bool hideDownload;
        double width;
        QStringList titles;
        // Expected title size in points for the case's width: 12 at 320, 14 at 375 and 16 at 414.
        double fontSize;
    };
    const QStringList all = {"微信好友", "朋友圈", "QQ好友", "保存至相册"};
    // Both hideDownload values at the 375 base width, plus one narrower and one wider screen;
    // hiding the download target drops the last title.
    const Case cases[] = {
        {false, 375, all, 14},
        {true, 375, all.mid(0, 3), 14},
        {false, 320, all, 12},
        {true, 414, all.mid(0, 3), 16},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.hideDownload << " " << c.width);
        open(c.hideDownload, c.width);
        // Scale against the 375-point base: at 320 wide s is about 0.853, so a target is 90 ×
        // 0.853 ≈ 76.8 points high and sits 10 × 0.853 ≈ 8.53 below the panel's top.
        const double s = c.width / 375;
        EXPECT_EQ(sheet->window()->windowLevel(), platform::Window::LevelAlert);
        EXPECT_EQ(sheet->frame(), QRectF(0, 0, c.width, 812));
        EXPECT_EQ(sheet->backgroundColor(), QColor(0, 0, 0, 153));
        // With the download target hidden the content view has no colour of its own (an invalid
        // QColor); otherwise it is white.
        EXPECT_EQ(sheet->view()->backgroundColor(), c.hideDownload ? QColor() : QColor(Qt::white));
        EXPECT_EQ(sheet->shareImageView()->isHidden(), c.hideDownload);
        EXPECT_EQ(sheet->view()->transform(), QTransform()) << "sprung in";

        const QList<platform::Button *> buttons = sheet->targetButtons();
        ASSERT_EQ(buttons.size(), c.titles.size());
        // Targets share the width equally: 375 / 4 = 93.75 with the download target, 414 / 3 = 138
        // without it.
        const double width = c.width / c.titles.size();
        for (int i = 0; i < buttons.size(); ++i) {
            EXPECT_EQ(buttons[i]->title(), c.titles[i]);
            // The tag is the index a tap hands to the button block, as the tap test checks.
            EXPECT_EQ(buttons[i]->tag(), i);
            EXPECT_FALSE(buttons[i]->image().isNull());
            EXPECT_EQ(platform::Font::pointSize(buttons[i]->titleFont()), c.fontSize);
            const QRectF frame = onWindow(buttons[i]);
            EXPECT_NEAR(frame.left(), width * i, 0.01);
            EXPECT_NEAR(frame.width(), width, 0.01);
            EXPECT_NEAR(frame.height(), 90 * s, 0.01);
            EXPECT_NEAR(frame.top(), onWindow(sheet->bgView()).top() + 10 * s, 0.01);
        }
        // Deleting inside the loop keeps one sheet at a time; the QPointer then reads null, and
        // the next open sets it afresh.
        delete sheetWindow.data();
    }
}

// On a 667-high screen the close strip takes the bottom 60 points, the 120-high panel sits right
// above it at 667 - 60 - 120 = 487, and the image runs from the top down to that panel with an
// 18-point inset each side (375 - 36 = 339).
TEST_F(ShareSheetTest, PanelAndImageOnASmallScreen)
{
    open(false, 375, 667);
    EXPECT_EQ(onWindow(sheet->bgView()), QRectF(0, 667 - 60 - 120, 375, 120));
    EXPECT_EQ(onWindow(sheet->shareImageView()), QRectF(18, 0, 339, 487));
    // The line is inset 12 points each side (375 - 24 = 351) at 608, one point below the strip's
    // top, and the close button starts one point below the line, at 609.
    EXPECT_EQ(onWindow(sheet->lineView()), QRectF(12, 667 - 60 + 1, 351, 1));
    EXPECT_EQ(onWindow(sheet->closeButton()), QRectF(0, 667 - 60 + 2, 375, 60));
    EXPECT_EQ(sheet->closeButton()->title(), "关闭");
}

// A tap before any block is set must do nothing; once set, the block receives each tapped target's
// tag, here 1 and 3, and the sheet stays open.
TEST_F(ShareSheetTest, ATapPassesTheTargetsIndexAndOnlyCloseTakesTheSheetAway)
{
    open(false);
    QList<qint64> tapped;
    tap(sheet->targetButtons().at(0)); // no block yet: nothing happens
    sheet->setButtonEventBlock([&](qint64 index) { tapped.append(index); });
    tap(sheet->targetButtons().at(1));
    tap(sheet->targetButtons().at(3));
    EXPECT_EQ(tapped, QList<qint64>({1, 3}));
    ASSERT_TRUE(sheet);

    tap(sheet->closeButton());
    // Closing runs a spring-out on the test clock, and the two pointers are only expected to read
    // null after the posted deferred deletes are sent.
    platform::Clock::advance(1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(sheet);
    EXPECT_FALSE(sheetWindow);
}

// The sheet shares nothing itself: its owner's block opens the share methods for the targets.
TEST_F(ShareSheetTest, TargetsOpenTheShareMethodsTheOwnerGivesThem)
{
    // These platform type numbers are only passed through and compared with what the sharing kit
    // records; nothing here reads meaning into them.
    constexpr uint kWeChatSession = 22;
    constexpr uint kWeChatTimeline = 23;
    constexpr uint kQQFriend = 24;
    open(false);
    const QUrl page("https://school.example/album/1");
    // Indexes 0 and 1 share to the same messenger with different subtypes, 2 to the other one, and
    // 3, the download target, has no method, so only three shares are expected.
    sheet->setButtonEventBlock([&](qint64 index) {
        if (index == 0 || index == 1) {
            QXShareKitTool::shareWeChatByText("春季运动会", "班级相册", page, QImage(), QString(), {}, 0,
                                              index == 0 ? kWeChatSession : kWeChatTimeline, {});
        } else if (index == 2) {
            QXShareKitTool::shareQQByText(QString(), "班级相册", page, QUrl(), QUrl(), QImage(), {}, 0, kQQFriend, {});
        }
    });
    for (platform::Button *button : sheet->targetButtons())
        tap(button);

    // What reaches the sharing kit: one share per target that has a method, in tap order, each
    // carrying the page, its title and text under the platform's own keys.
    const QList<platform::SharingKit::Share> shares = platform::SharingKit::shares();
    ASSERT_EQ(shares.size(), 3);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const QVariantMap &sent = shares.at(i).parameters;
        EXPECT_EQ(shares.at(i).platformType, i == 0 ? kWeChatSession : kWeChatTimeline);
        EXPECT_EQ(sent.value("wechat_platform_subtype").toInt(), shares.at(i).platformType);
        EXPECT_EQ(sent.value("wechat_title").toString().toStdString(), "班级相册");
        EXPECT_EQ(sent.value("wechat_text").toString().toStdString(), "春季运动会");
        EXPECT_EQ(sent.value("wechat_url").toUrl().toString().toStdString(), page.toString().toStdString());
    }
    const QVariantMap &toQQ = shares.at(2).parameters;
    EXPECT_EQ(shares.at(2).platformType, kQQFriend);
    EXPECT_EQ(toQQ.value("qq_platform_subtype").toInt(), kQQFriend);
    EXPECT_EQ(toQQ.value("qq_title").toString().toStdString(), "班级相册");
    EXPECT_EQ(toQQ.value("qq_url").toUrl().toString().toStdString(), page.toString().toStdString());
    EXPECT_TRUE(sheet) << "a target does not close the sheet";
}

// The content springs in under "springAnimation", bouncing past its full size, and settles at
// its full-screen frame; it springs out under the same key without swinging through nothing, and
// the sheet goes.
TEST_F(ShareSheetTest, SpringsInWithABounceAndOutWithoutOne)
{
    const QString key = QStringLiteral("springAnimation");
    // Built by hand instead of with open(), since open moves the clock a full second and the
    // spring would be over before it could be measured.
    screen = std::make_unique<platform::Window>(QRectF(0, 0, 375, 812));
    screen->makeKeyAndVisible();
    sheet = new QXShareView(false, QUrl());
    sheetWindow = sheet->window();
    QPointer<platform::View> content = sheet->view();
    // The smallest and largest scale shown, frame by frame, while the spring under the key runs.
    auto springRange = [&] {
        double low = 1e9, high = -1e9;
        for (int frame = 0; frame < 600 && platform::SpringAnimation::forKey(content, key); ++frame) {
            platform::Clock::advance(1.0 / 60);
            const QTransform shown = content->shownValue(platform::View::Property::Transform).value<QTransform>();
            for (double scale : {shown.m11(), shown.m22()}) {
                low = std::min(low, scale);
                high = std::max(high, scale);
            }
        }
        return std::pair{low, high};
    };

    // Checked before the clock moves: constructing the sheet is enough to start the spring.
    ASSERT_TRUE(platform::SpringAnimation::forKey(content, key));
    const auto [inLow, inHigh] = springRange();
    EXPECT_FALSE(platform::SpringAnimation::forKey(content, key)) << "settled";
    // The spring-in never shows the content below a tenth of its size, and must overshoot past
    // 1.05 before it settles.
    EXPECT_GE(inLow, 0.1);
    EXPECT_GT(inHigh, 1.05) << "bounces past full size";
    EXPECT_EQ(content->shownValue(platform::View::Property::Transform).value<QTransform>(), QTransform());
    sheet->window()->layoutIfNeeded();
    EXPECT_EQ(onWindow(content), QRectF(0, 0, 375, 812));

    tap(sheet->closeButton());
    ASSERT_TRUE(platform::SpringAnimation::forKey(content, key));
    const double outLow = springRange().first;
    // The lowest scale must land within 0 to 0.01: the content shrinks almost to nothing, but a
    // negative scale, which would mirror it, never appears.
    EXPECT_GE(outLow, 0.0) << "shrinks to nothing without passing through it";
    EXPECT_LE(outLow, 0.01);
    platform::Clock::advance(1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(sheet);
    EXPECT_FALSE(sheetWindow);
}

// A 60 by 100 item view puts a 60-point square button 15 points down and a 15-high label at 85,
// which is 15 + 60 + 10.
TEST(ShareMenuItemView, ShowsTheItemAndLeavesAnUnnamedPressedImageUnset)
{
    QXShareMenuItemView view(QRectF(0, 0, 60, 100));
    EXPECT_EQ(view.shareItemButton()->frame(), QRectF(0, 15, 60, 60));
    EXPECT_EQ(view.shareItemDesLabel()->frame(), QRectF(0, 85, 60, 15));
    // The factory is given an empty pressed-image name, so only the normal image is set.
    view.configureWithShareItem(QXShareMenuItem::shareMenuItemWithImageName("icon_share_qq_normal", QString(), "QQ好友"));
    const QImage normal = view.shareItemButton()->image(platform::Control::Normal);
    EXPECT_FALSE(normal.isNull());
    // Unset, the pressed state shows the normal image.
    EXPECT_EQ(view.shareItemButton()->image(platform::Control::Highlighted), normal);
    EXPECT_EQ(view.shareItemDesLabel()->text(), "QQ好友");

    // Here the normal name is empty instead: the earlier normal image stays, and the newly set
    // pressed image differs from it.
    view.configureWithShareItem(QXShareMenuItem("", "icon_share_weixin_download", "保存至相册"));
    EXPECT_EQ(view.shareItemButton()->image(platform::Control::Normal), normal);
    EXPECT_NE(view.shareItemButton()->image(platform::Control::Highlighted), normal);
    EXPECT_EQ(view.shareItemDesLabel()->text(), "保存至相册");
}

} // namespace
