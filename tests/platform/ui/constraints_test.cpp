// The constraint builder, resolved on layout.
#include "platform/ui/Button.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

using namespace platform;

namespace {

// Fixture with a 375×812 root view inside a window. Each test constrains its subviews against
// root.
class ConstraintsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        root = new View(QRectF(0, 0, 375, 812));
        window.addSubview(root);
    }
    Window window;
    View *root = nullptr;
};

TEST_F(ConstraintsTest, PlacesAChainOfSiblings)
{
    auto *logo = new View;
    auto *title = new Label;
    title->setText(QStringLiteral("晨星学校"));
    title->setFont(Font::boldSystemFont(19));
    title->setNumberOfLines(2);
    auto *line = new View;
    root->addSubview(logo);
    root->addSubview(title);
    root->addSubview(line);
    logo->makeConstraints([&](ConstraintMaker &make) {
        make.centerX().equalTo(root->mas_centerX());
        // equalTo(root) on top means root's top edge, and offset adds 107 to it.
        make.top().equalTo(root).offset(107);
        make.size().equalTo(QSizeF(38, 42));
    });
    title->makeConstraints([&](ConstraintMaker &make) {
        make.centerX().equalTo(root);
        make.top().equalTo(logo->mas_bottom()).offset(17);
        make.width().equalTo(200);
    });
    line->makeConstraints([&](ConstraintMaker &make) {
        make.left().equalTo(root).offset(37.5);
        make.right().equalTo(title->mas_left());
        make.top().equalTo(title->mas_bottom()).offset(10);
        make.height().equalTo(0.5);
    });
    root->layoutIfNeeded();
    // Centred horizontally: (375 − 38) / 2 = 168.5.
    EXPECT_EQ(logo->frame(), QRectF(168.5, 107, 38, 42));
    // x = 187.5 − 200/2 = 87.5. y = logo bottom (107 + 42 = 149) + 17 = 166.
    EXPECT_EQ(title->frame().topLeft(), QPointF(87.5, 166));
    EXPECT_EQ(title->frame().width(), 200);
    // Only the width is constrained, so the height comes from sizeThatFits at width 200.
    EXPECT_EQ(title->frame().height(), title->sizeThatFits(QSizeF(200, 0)).height());
    EXPECT_GT(title->frame().height(), 0);
    // The line runs from 37.5 to the title's left edge at 87.5, so its width is 50.
    EXPECT_EQ(line->frame(), QRectF(37.5, title->frame().bottom() + 10, 50, 0.5));

    // A longer title needs two lines: the siblings below follow at the next layout.
    const double oneLine = title->frame().height();
    title->setText(QStringLiteral("晨星学校家长服务平台，欢迎您使用本系统进行登录"));
    // Changing the text marks layout as needed. processEvents runs the pending layout pass without
    // an explicit layoutIfNeeded.
    QCoreApplication::processEvents();
    EXPECT_GT(title->frame().height(), oneLine * 1.5);
    EXPECT_EQ(line->frame().y(), title->frame().bottom() + 10);
}

TEST_F(ConstraintsTest, EdgesInsetsMultipliersAndIntrinsicSizes)
{
    auto *box = new View;
    auto *half = new View;
    auto *button = new Button;
    button->setTitle(QStringLiteral("登录"));
    root->addSubview(box);
    root->addSubview(half);
    root->addSubview(button);
    box->makeConstraints([&](ConstraintMaker &make) {
        // Insets are read as top, left, bottom, right: x 20, y 10, width 375 − 20 − 40 = 315,
        // height 812 − 10 − 30 = 772.
        make.edges().equalTo(root).insets({10, 20, 30, 40});
    });
    half->makeConstraints([&](ConstraintMaker &make) {
        make.width().equalTo(box).multipliedBy(0.5);
        make.height().equalTo(half->mas_width());
        make.right().bottom().equalTo(box);
    });
    button->makeConstraints([&](ConstraintMaker &make) {
        make.center().equalTo(root);
    });
    root->layoutIfNeeded();
    EXPECT_EQ(box->frame(), QRectF(20, 10, 315, 772));
    // Width 315 × 0.5 = 157.5, and height equals width. Right and bottom meet the box at 335 and
    // 782, so x = 335 − 157.5 = 177.5.
    EXPECT_EQ(half->frame(), QRectF(177.5, 782 - 157.5, 157.5, 157.5));
    const QSizeF natural = button->intrinsicContentSize();
    EXPECT_GT(natural.width(), 0);
    // With only centre constraints, the button takes its intrinsic size, centred on root's centre
    // (187.5, 406).
    EXPECT_EQ(button->frame(), QRectF(187.5 - natural.width() / 2, 406 - natural.height() / 2,
                                      natural.width(), natural.height()));

    // update changes the constant of the same constraint; remake starts over.
    box->updateConstraints([&](ConstraintMaker &make) { make.left().equalTo(root).offset(0); });
    root->layoutIfNeeded();
    EXPECT_EQ(box->frame().left(), 0);
    EXPECT_EQ(box->frame().right(), 335);
    // remake drops every earlier constraint, the insets included, before the new ones apply.
    box->remakeConstraints([&](ConstraintMaker &make) {
        make.left().top().equalTo(root);
        make.size().equalTo(QSizeF(10, 10));
    });
    root->layoutIfNeeded();
    EXPECT_EQ(box->frame(), QRectF(0, 0, 10, 10));
}

TEST_F(ConstraintsTest, InequalitiesAndTheSafeArea)
{
    auto *label = new Label;
    label->setText(QStringLiteral("登录即代表您已阅读同意《用户协议》和《隐私政策》"));
    auto *bottomBar = new View;
    root->addSubview(label);
    root->addSubview(bottomBar);
    label->makeConstraints([&](ConstraintMaker &make) {
        make.left().equalTo(root).offset(300);
        make.top().equalTo(root).offset(20);
        // The right edge may not pass 375 − 10 = 365.
        make.right().lessThanOrEqualTo(root).offset(-10);
    });
    bottomBar->makeConstraints([&](ConstraintMaker &make) {
        make.left().right().equalTo(root);
        make.bottom().equalTo(root->mas_safeAreaLayoutGuideBottom());
        make.height().equalTo(50);
    });
    root->layoutIfNeeded();
    EXPECT_EQ(label->frame().left(), 300);
    // The text is wider than the 65 points left, so the inequality holds the right edge at exactly
    // 365.
    EXPECT_EQ(label->frame().right(), 365) << "the right edge keeps inside the bound";
    // The safe-area bottom here sits 34 above root's bottom, so the bar's y is 812 − 34 − 50 =
    // 728.
    EXPECT_EQ(bottomBar->frame(), QRectF(0, 812 - 34 - 50, 375, 50));
}

} // namespace
