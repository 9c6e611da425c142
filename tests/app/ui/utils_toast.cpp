/*
 * Tests QXToast: a loading overlay that covers the whole key window and swallows taps until
 * dismissed, and a short toast label that stays, fades and gives way to the next one. Each test
 * gets a fresh key window holding a button whose taps are counted, so a test can show whether a
 * tap got through an overlay. Overlays and toasts are found among the window's direct subviews by
 * their tag constants. Dismissal is deferred, so tests move the platform clock before they check
 * removal.
 */
#include "app/ui/QXToast.h"
#include "platform/foundation/Clock.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>
#include <memory>
#include <thread>

using platform::View;

namespace {

class UtilsToast : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window = std::make_unique<platform::Window>();
        window->makeKeyAndVisible();
        // The button spans (100, 300) to (275, 400): taps at (150, 350) land on it, while (10, 10)
        // hits only the window.
        button = new platform::Button(platform::Button::Type::Custom, QRectF(100, 300, 175, 100));
        QObject::connect(button, &platform::Control::tapped, [this] { ++taps; });
        window->addSubview(button);
    }
    void TearDown() override { window.reset(); }

    // Only direct subviews of the window are searched, which is where the loading overlay and the
    // toast are placed.
    QList<View *> withTag(qint64 tag) const
    {
        QList<View *> found;
        for (View *subview : window->subviews()) {
            if (subview->tag() == tag)
                found << subview;
        }
        return found;
    }
    // The box is the overlay's first subview; value(0) gives null when there is none rather than
    // failing.
    View *box(View *overlay) const { return overlay->subviews().value(0); }

    std::unique_ptr<platform::Window> window;
    platform::Button *button = nullptr;
    int taps = 0;
};

TEST_F(UtilsToast, LoadingBlocksTheWholeWindowUntilDismissed)
{
    window->tapAt(QPointF(150, 350));
    EXPECT_EQ(taps, 1);

    QXToast::loading(QStringLiteral("加载中..."));
    // Moving the clock 0.3 s lets the overlay finish appearing before taps are tried.
    platform::Clock::advance(0.3);
    window->tapAt(QPointF(150, 350));
    window->tapAt(QPointF(10, 10));
    // Neither the tap on the button nor the one on bare window reaches the button, so the count
    // stays 1.
    EXPECT_EQ(taps, 1);

    QXToast::loading(QStringLiteral("加载中..."));   // already up: nothing added
    EXPECT_EQ(withTag(QXToast::kLoadingTag).size(), 1);

    QXToast::dismiss();
    EXPECT_EQ(withTag(QXToast::kLoadingTag).size(), 1);  // deferred to the main queue
    platform::Clock::advance(0.3);
    EXPECT_TRUE(withTag(QXToast::kLoadingTag).isEmpty());
    window->tapAt(QPointF(150, 350));
    // Once the overlay is removed, taps reach the button again.
    EXPECT_EQ(taps, 2);
}

TEST_F(UtilsToast, AViewAboveTheOverlayLetsASecondOneInAndDismissRemovesBoth)
{
    QXToast::loading(QStringLiteral("一"));
    // A plain view added above the first overlay makes the next loading call add a second overlay
    // instead of skipping.
    window->addSubview(new View(QRectF(0, 0, 10, 10)));
    QXToast::loading(QStringLiteral("二"));
    EXPECT_EQ(withTag(QXToast::kLoadingTag).size(), 2);
    QXToast::dismiss();
    platform::Clock::advance(0.3);
    EXPECT_TRUE(withTag(QXToast::kLoadingTag).isEmpty());
    // Dismissal also leaves window interaction turned on, so nothing stays blocked.
    EXPECT_TRUE(window->isUserInteractionEnabled());
}

TEST_F(UtilsToast, BoxSizeFollowsTheText)
{
    // An empty text gives a 90 x 90 box with a centred spinner; a null text gives 100 x 77 with
    // the spinner 15 above centre, at 77 / 2 - 15 = 23.5.
    const struct { const char *name; QString text; QSizeF box; double spinnerOffset; } cases[] = {
        {"empty", QStringLiteral(""), QSizeF(90, 90), 0},
        {"none", QString(), QSizeF(100, 77), -15},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QXToast::loading(c.text);
        platform::Clock::advance(0.3);
        View *overlay = withTag(QXToast::kLoadingTag).value(0);
        ASSERT_NE(overlay, nullptr);
        // The overlay spans the window's bounds, and the box is centred within it.
        EXPECT_EQ(overlay->frame(), window->bounds());
        View *b = box(overlay);
        EXPECT_EQ(b->frame().size(), c.box);
        EXPECT_EQ(b->frame().center(), window->bounds().center());
        View *spinner = b->subviews().value(0);
        EXPECT_EQ(spinner->frame().size(), QSizeF(37, 37));
        EXPECT_DOUBLE_EQ(spinner->frame().center().y(), c.box.height() / 2 + c.spinnerOffset);
        // Each case dismisses before the next, so withTag finds only that case's overlay.
        QXToast::dismiss();
        platform::Clock::advance(0.3);
    }

    QXToast::loading(QStringLiteral("好"));
    platform::Clock::advance(0.3);
    View *b = box(withTag(QXToast::kLoadingTag).value(0));
    auto *label = qobject_cast<platform::Label *>(b->subviews().value(1));
    ASSERT_NE(label, nullptr);
    // With text the box is 100 wide and 57 taller than the label, and the label starts 8 below the
    // spinner's bottom.
    EXPECT_EQ(b->frame().width(), 100);
    EXPECT_DOUBLE_EQ(b->frame().height(), label->frame().height() + 57);
    EXPECT_DOUBLE_EQ(label->frame().top(), b->subviews().value(0)->frame().bottom() + 8);
}

TEST_F(UtilsToast, LongTextsWrapWithinTheScreen)
{
    // The width limit comes from the main screen, not the window.
    const double screenWidth = platform::Screen::mainScreen().bounds().width();
    // Text without break points (a long number) breaks between characters, like any other.
    for (const QString &text : {QString(60, QChar(0x52A0)), QString(60, QLatin1Char('6'))}) {
        SCOPED_TRACE(text.toStdString());
        QXToast::loading(text);
        platform::Clock::advance(0.3);
        View *b = box(withTag(QXToast::kLoadingTag).value(0));
        auto *label = qobject_cast<platform::Label *>(b->subviews().value(1));
        ASSERT_NE(label, nullptr);
        // The label keeps within the screen width less 40, with 20 of leeway, and is more than 40
        // tall, so it has wrapped past two lines of 20.
        EXPECT_LE(label->frame().width(), screenWidth - 40 + 20);
        EXPECT_GT(label->frame().height(), 2 * 20.0);
        QXToast::dismiss();
        platform::Clock::advance(0.3);

        // A toast is a label added straight to the window, held to the same width limit and
        // required to lie wholly inside the window.
        QXToast::toast(text);
        View *toast = withTag(QXToast::kToastTag).value(0);
        ASSERT_NE(toast, nullptr);
        EXPECT_LE(toast->frame().width(), screenWidth - 40 + 20);
        EXPECT_TRUE(window->bounds().contains(toast->frame()));
        QXToast::dismissToast();
        platform::Clock::advance(0.3);
    }
}

TEST_F(UtilsToast, ToastStaysThenFadesAndASecondReplacesTheFirst)
{
    QXToast::toast(QStringLiteral("已保存"));
    QList<View *> toasts = withTag(QXToast::kToastTag);
    ASSERT_EQ(toasts.size(), 1);
    EXPECT_EQ(toasts.first()->center(), window->bounds().center());
    // At 1.65 s the toast is still fully opaque.
    platform::Clock::advance(1.65);
    ASSERT_EQ(withTag(QXToast::kToastTag).size(), 1);
    EXPECT_EQ(withTag(QXToast::kToastTag).first()->alpha(), 1);
    platform::Clock::advance(0.15);   // fading from 1.7 s on, over 0.4 s
    ASSERT_EQ(withTag(QXToast::kToastTag).size(), 1);
    // The value read here is the alpha as shown at this moment of the fade, which must lie
    // strictly between 0 and 1.
    const double shown = withTag(QXToast::kToastTag).first()->shownValue(View::Property::Alpha).toDouble();
    EXPECT_LT(shown, 1);
    EXPECT_GT(shown, 0);
    // By 2.2 s the 0.4 s fade has ended and the toast is gone.
    platform::Clock::advance(0.4);
    EXPECT_TRUE(withTag(QXToast::kToastTag).isEmpty());

    QXToast::toast(QStringLiteral("一"));
    // A second toast removes the first at once, so only the newer text is left.
    QXToast::toast(QStringLiteral("二"));
    toasts = withTag(QXToast::kToastTag);
    ASSERT_EQ(toasts.size(), 1);
    EXPECT_EQ(qobject_cast<platform::Label *>(toasts.first())->text(), QStringLiteral("二"));
    QXToast::dismissToast();
    platform::Clock::advance(0.3);
    EXPECT_TRUE(withTag(QXToast::kToastTag).isEmpty());
}

TEST_F(UtilsToast, AToastReplacesAnyPlainLabelOnTopButNoOtherView)
{
    // A plain label on top of the window is replaced by the new toast, whatever its tag.
    auto *plain = new platform::Label;
    plain->setTag(7);
    window->addSubview(plain);
    QXToast::toast(QStringLiteral("一"));
    EXPECT_FALSE(window->subviews().contains(plain));
    EXPECT_EQ(window->subviews().size(), 2); // the button and the toast

    QXToast::dismissToast();
    platform::Clock::advance(0.3);
    // A view that is not a label stays in place through the next toast, even when it carries the
    // toast tag.
    auto *other = new View;
    other->setTag(QXToast::kToastTag);
    window->addSubview(other);
    QXToast::toast(QStringLiteral("二"));
    EXPECT_TRUE(window->subviews().contains(other));
}

TEST_F(UtilsToast, DismissFromAnotherThreadActsOnTheMainThread)
{
    QXToast::loading(QStringLiteral("加载中"));
    // dismiss is called from a plain thread; the removal still happens on the main thread once the
    // clock moves.
    std::thread worker([] { QXToast::dismiss(); });
    worker.join();
    platform::Clock::advance(0.3);
    EXPECT_TRUE(withTag(QXToast::kLoadingTag).isEmpty());
    EXPECT_TRUE(window->isUserInteractionEnabled());
}

} // namespace
