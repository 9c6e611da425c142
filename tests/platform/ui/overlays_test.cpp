// The progress overlay, the pop-over menu and drawn fills.
#include "platform/foundation/Clock.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/GradientView.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/PopoverMenu.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/ShapeMask.h"
#include "platform/ui/Window.h"

#include <QCoreApplication>
#include <QPointer>
#include <gtest/gtest.h>
#include <functional>

using namespace platform;

namespace {

TEST(ProgressOverlayTest, BlocksInputAndHidesAfterADelayOnTheClock)
{
    Window window;
    window.makeKeyAndVisible();
    // The button covers the whole window, so any tap that gets past the overlay is counted.
    auto *button = new Button(QRectF(0, 0, 375, 812));
    window.addSubview(button);
    int taps = 0;
    QObject::connect(button, &Control::tapped, [&] { ++taps; });

    ProgressOverlay *overlay = ProgressOverlay::showOn(&window, true);
    QPointer<ProgressOverlay> guard(overlay);
    overlay->setMode(ProgressOverlay::Mode::CustomView);
    // A missing image name gives a null image, and the custom view must cope with it.
    overlay->setCustomView(new ImageView(Image::named("no-such-icon.png"))); // empty, no crash
    overlay->setLabelText(QStringLiteral("账号或密码错误，请重新输入后再次尝试登录本系统"));
    overlay->label()->setNumberOfLines(0);
    overlay->setRemoveFromSuperviewOnHide(true);
    // The hide is delayed by one second on the test clock, then animated.
    overlay->hide(true, 1.0);
    window.layoutIfNeeded();
    // A long text wraps, so the box is no wider than 375 − 80 + 40 = 335.
    EXPECT_LE(overlay->boxFrame().width(), 375 - 80 + 40) << "a long text wraps";
    // A label taller than 1.5 times the font's pixel size holds at least two lines.
    EXPECT_GT(overlay->label()->frame().height(), overlay->label()->font().pixelSize() * 1.5);

    window.tapAt({187, 700});
    EXPECT_EQ(taps, 0) << "nothing under the overlay takes a touch";
    // At 0.9 seconds the delay has not run out, so the overlay is still registered for the window.
    Clock::advance(0.9);
    EXPECT_EQ(ProgressOverlay::overlayFor(&window), overlay);
    // At 1.4 seconds the delay and the hide animation have both finished.
    Clock::advance(0.5);
    EXPECT_EQ(ProgressOverlay::overlayFor(&window), nullptr);
    // Removal on hide deletes the overlay later, so deferred deletions are delivered before the
    // guard is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull());
    window.tapAt({187, 700});
    // Once the overlay is gone, taps reach the button again.
    EXPECT_EQ(taps, 1);
}

TEST(ProgressOverlayTest, StaysUntilHiddenForItsView)
{
    Window window;
    window.makeKeyAndVisible();
    ProgressOverlay *overlay = ProgressOverlay::showOn(&window, false);
    overlay->setDimBackground(true);
    // Without a delay, an overlay stays however far the clock runs.
    Clock::advance(60);
    EXPECT_TRUE(overlay->isShowing());
    // hideFor returns true when it hid an overlay and false when the window has none.
    EXPECT_TRUE(ProgressOverlay::hideFor(&window, false));
    EXPECT_EQ(ProgressOverlay::overlayFor(&window), nullptr);
    EXPECT_FALSE(ProgressOverlay::hideFor(&window, false));
}

TEST(PopoverMenuTest, ChoosesAnItemOrClosesOnATouchOutside)
{
    Window window;
    window.makeKeyAndVisible();
    auto *anchor = new View(QRectF(280, 50, 44, 32));
    window.addSubview(anchor);
    int reloads = 0;
    // Each item is a title, an image and an action; 80 is the menu's width and the menu is placed
    // against the anchor.
    auto *menu = new PopoverMenu({{QStringLiteral("   刷新"), QImage(), [&] { ++reloads; }}}, 80, anchor);
    menu->setOffset(10);
    menu->show();
    EXPECT_EQ(menu->menuFrame().width(), 80);
    // The menu's top is at least the anchor's bottom (50 + 32 = 82) plus the 10-point offset, so
    // 92.
    EXPECT_GE(menu->menuFrame().top(), anchor->frame().bottom() + 10);
    window.tapAt(menu->menuFrame().center());
    EXPECT_EQ(reloads, 1);
    // Choosing an item closes the menu, leaving only the anchor among the window's subviews.
    EXPECT_EQ(window.subviews().size(), 1);

    auto *again = new PopoverMenu({{QStringLiteral("刷新"), QImage(), [&] { ++reloads; }}}, 80, anchor);
    again->show();
    window.tapAt({20, 700});
    // A tap outside closes the menu without running the item's action.
    EXPECT_EQ(reloads, 1);
    EXPECT_EQ(window.subviews().size(), 1);
}

TEST(PopoverMenuTest, TheMenuStandsOutFromAPageOfItsOwnColour)
{
    Window window;
    window.setBackgroundColor(Qt::white);
    window.makeKeyAndVisible();
    // A white page with black text where the menu opens, as a web page under the menu.
    auto *text = new Label(QRectF(0, 90, 375, 60));
    text->setFont(Font::systemFont(24));
    text->setText(QStringLiteral("本页以小程序样式打开，右上角菜单可刷新本页。"));
    window.addSubview(text);
    auto *anchor = new View(QRectF(280, 50, 44, 32));
    window.addSubview(anchor);
    // A white menu on a white page is the hard case; a blue menu is checked the same way.
    for (const QColor &colour : {QColor(Qt::white), QColor(40, 120, 200)}) {
        SCOPED_TRACE(colour.name().toStdString());
        auto *menu = new PopoverMenu({{QStringLiteral("   刷新"), QImage(), [] {}}}, 80, anchor);
        menu->setMenuColor(colour);
        menu->setTextColor(QColor(128, 128, 128));
        menu->setOffset(10);
        menu->show();
        window.layoutIfNeeded();
        EXPECT_EQ(menu->buttonAtIndex(0)->backgroundColor(), colour) << "the item has the menu's colour";
        const QImage image = window.renderImage(1);
        const QRectF frame = menu->menuFrame();
        // The item covers the page: none of the page's black text shows through.
        int black = 0;
        // The scan stays one pixel inside each edge, away from the antialiased outline.
        for (int y = int(frame.top()) + 1; y < int(frame.bottom()) - 1; ++y)
            for (int x = int(frame.left()) + 1; x < int(frame.right()) - 1; ++x)
                black += qGray(image.pixel(x, y)) < 40 ? 1 : 0;
        EXPECT_EQ(black, 0);
        // Its edge shows on the white page, and the arrow in the menu colour points at the anchor.
        EXPECT_LT(qGray(image.pixel(int(frame.center().x()), int(frame.bottom()) + 2)), 250) << "no shadow below";
        EXPECT_LT(qGray(image.pixel(int(frame.left()) - 2, int(frame.center().y()))), 252) << "no shadow beside";
        // 3 pixels above the menu's top, at the anchor's centre x (302), lies the arrow.
        const QPointF arrow(anchor->frame().center().x(), frame.top() - 3);
        EXPECT_EQ(image.pixelColor(arrow.toPoint()), colour) << "no arrow";
        // Each pass removes its menu so that the next pass's menu is checked alone.
        menu->dismiss();
    }
}

TEST(DrawnFills, GradientsAndMasksShowInRenderings)
{
    GradientView gradient(QRectF(0, 0, 100, 100));
    gradient.setColors({Qt::red, Qt::blue});
    QImage image = gradient.renderImage(1);
    EXPECT_GT(image.pixelColor(50, 2).red(), 200);
    EXPECT_GT(image.pixelColor(50, 97).blue(), 200);
    // A top-to-bottom gradient gives the same colour at both ends of a row.
    EXPECT_EQ(image.pixelColor(2, 50), image.pixelColor(97, 50)) << "constant along each row";

    View card(QRectF(0, 0, 100, 100));
    card.setBackgroundColor(Qt::green);
    // Only the top corners are rounded with radius 30: (1, 1) is cut away, while (1, 98) in the
    // bottom-left corner keeps the fill.
    ShapeMask::roundCorners(&card, ShapeMask::TopLeft | ShapeMask::TopRight, 30);
    image = card.renderImage(1);
    EXPECT_EQ(image.pixelColor(1, 1).alpha(), 0);
    EXPECT_EQ(image.pixelColor(1, 98), QColor(Qt::green));
}

TEST(ImagesByName, MissingImagesGiveEmptyViews)
{
    EXPECT_TRUE(Image::named("set_btn_return_missing").isNull());
    ImageView view(Image::named("set_btn_return_missing"));
    EXPECT_EQ(view.frame().size(), QSizeF(0, 0));
    // A null image gives a zero frame and an intrinsic size of (−1, −1).
    EXPECT_EQ(view.intrinsicContentSize(), QSizeF(-1, -1));
}

} // namespace

namespace {

TEST(DrawnFills, AlphaAndScaleShowInRenderingsAtTheScreenScale)
{
    View root(QRectF(0, 0, 100, 100));
    root.setBackgroundColor(Qt::white);
    auto *box = new View(QRectF(0, 0, 100, 100));
    box->setBackgroundColor(Qt::black);
    root.addSubview(box);
    box->setTransform(QTransform::fromScale(0.5, 0.5));
    box->setAlpha(0.5);
    // Rendering at ratio 3 gives 300 × 300 pixels for the 100-point view.
    const QImage image = root.renderImage(3);
    ASSERT_EQ(image.size(), QSize(300, 300));
    // Pixel (30, 30) is point (10, 10), outside the half-size box, which the expectations place
    // around the centre.
    EXPECT_EQ(image.pixelColor(30, 30), QColor(Qt::white)) << "outside the scaled box";
    const QColor middle = image.pixelColor(150, 150);
    // Half-transparent black over white gives about 128 in each channel.
    EXPECT_NEAR(middle.red(), 128, 3) << "half-transparent black over white";
}

} // namespace

namespace {

// Makes a view filled with one colour; it is owned by whatever view it is added to.
View *filled(const QRectF &frame, const QColor &colour)
{
    auto *view = new View(frame);
    view->setBackgroundColor(colour);
    return view;
}

TEST(DrawnFills, SubviewsBeyondTheBoundsShowUnlessTheViewClips)
{
    for (const bool clips : {false, true}) {
        SCOPED_TRACE(clips ? "clips" : "does not clip");
        View root(QRectF(0, 0, 100, 100));
        root.setBackgroundColor(Qt::white);
        View *holder = filled(QRectF(40, 40, 20, 20), Qt::green);
        holder->setClipsToBounds(clips);
        // In root coordinates the red view spans x 10 to 20 and y 45 to 55; point (15, 50) is
        // pixel (45, 150) at ratio 3.
        holder->addSubview(filled(QRectF(-30, 5, 10, 10), Qt::red)); // left of its superview
        root.addSubview(holder);
        const QImage image = root.renderImage(3);
        EXPECT_EQ(image.pixelColor(3 * 15, 3 * 50), clips ? QColor(Qt::white) : QColor(Qt::red));
        EXPECT_EQ(image.pixelColor(3 * 50, 3 * 50), QColor(Qt::green));
        EXPECT_EQ(holder->frame(), QRectF(40, 40, 20, 20));
        // A rendering of the holder alone has only its own bounds, whatever sticks out of it.
        EXPECT_EQ(holder->renderImage(1).size(), QSize(20, 20));
        // Touches use frames only: the red view outside its superview's frame never takes a touch,
        // clipped or not.
        EXPECT_EQ(root.hitTest({15, 50}), &root) << "the frame alone takes touches";
        EXPECT_EQ(root.hitTest({45, 50}), holder);
    }
}

TEST(DrawnFills, RoundedClipsAreSmoothAndBordersLieOverTheSubviews)
{
    View box(QRectF(0, 0, 60, 60));
    box.setCornerRadius(12);
    box.setClipsToBounds(true);
    box.setBorderColor(Qt::blue);
    box.setBorderWidth(2);
    box.addSubview(filled(QRectF(0, 0, 60, 60), Qt::red)); // covers the box entirely
    const QImage image = box.renderImage(3);
    // Pixel (1, 1) lies within the 12-point corner (36 pixels at ratio 3), so the red subview is
    // cut away there.
    EXPECT_EQ(image.pixelColor(1, 1).alpha(), 0) << "the corner is cut from the subview too";
    EXPECT_EQ(image.pixelColor(3 * 30, 3 * 30), QColor(Qt::red));
    // The 2-point border is 6 pixels at ratio 3, so the top edge at (90, 1) shows blue over the
    // red.
    EXPECT_EQ(image.pixelColor(3 * 30, 1), QColor(Qt::blue)) << "the border over the subview";
    // Along the corner's arc some pixels are partly covered: the edge is antialiased.
    int partial = 0;
    // The diagonal from (0, 0) to (35, 35) crosses the corner's arc.
    for (int i = 0; i < 3 * 12; ++i) {
        const int alpha = image.pixelColor(i, i).alpha();
        partial += alpha > 0 && alpha < 255 ? 1 : 0;
    }
    EXPECT_GT(partial, 0);
}

// Inside a window a view's rounded clip is drawn with the view as part of the window, not by
// rendering the view alone: the corners cut there too, and the border still lies on top.
TEST(DrawnFills, RoundedClipsCutTheSubviewsOfAViewInAWindow)
{
    Window window(QRectF(0, 0, 100, 100));
    window.setBackgroundColor(Qt::white);
    View *box = filled(QRectF(20, 20, 60, 60), Qt::green);
    box->setCornerRadius(12);
    box->setClipsToBounds(true);
    box->setBorderColor(Qt::blue);
    box->setBorderWidth(2);
    box->addSubview(filled(QRectF(0, 0, 60, 60), Qt::red)); // covers the box entirely
    window.addSubview(box);
    window.makeKeyAndVisible();
    const QImage image = window.renderImage(3);
    // The box spans pixels 60 to 240 at ratio 3; (61, 61) lies in its cut top-left corner, so the
    // window's white shows.
    EXPECT_EQ(image.pixelColor(3 * 20 + 1, 3 * 20 + 1), QColor(Qt::white)) << "the corner is cut from the subview";
    EXPECT_EQ(image.pixelColor(3 * 80 - 2, 3 * 80 - 2), QColor(Qt::white)) << "every corner";
    EXPECT_EQ(image.pixelColor(3 * 50, 3 * 50), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(3 * 50, 3 * 20 + 1), QColor(Qt::blue)) << "the border over the subview";
}

// Whatever an opaque view covers is left unpainted; a cover that lets anything of what lies
// under it show (a see-through colour, rounded corners, alpha, a shift) leaves it painted.
TEST(DrawnFills, OnlyWhatAnOpaqueCoverHidesIsLeftUnpainted)
{
    class PaintCountingView : public View
    {
    public:
        using View::View;
        // Counts paints that reached the view, after the base class has painted.
        int paints = 0;

    protected:
        void paintEvent(QPaintEvent *event) override
        {
            View::paintEvent(event);
            ++paints;
        }
    };
    struct Case
    {
        const char *name;
        std::function<void(View *)> shape;
        bool underIsPainted;
    };
    const Case cases[] = {
        {"opaque colour", [](View *) {}, false},
        {"opaque again after a fade", [](View *cover) { cover->setAlpha(0.5); cover->setAlpha(1); }, false},
        {"see-through colour", [](View *cover) { cover->setBackgroundColor(QColor(255, 255, 255, 254)); }, true},
        {"no colour", [](View *cover) { cover->setBackgroundColor(QColor()); }, true},
        {"rounded corners", [](View *cover) { cover->setCornerRadius(4); }, true},
        {"alpha", [](View *cover) { cover->setAlpha(0.99); }, true},
        {"shifted", [](View *cover) { cover->setTransform(QTransform::fromTranslate(10, 0)); }, true},
        {"a subview beyond its bounds", [](View *cover) { cover->addSubview(new View(QRectF(-10, 0, 20, 20))); }, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Window window;
        auto *under = new PaintCountingView(QRectF(0, 0, 100, 100));
        window.addSubview(under);
        auto *cover = new View(QRectF(0, 0, 100, 100));
        cover->setBackgroundColor(Qt::white);
        window.addSubview(cover);
        c.shape(cover);
        window.makeKeyAndVisible();
        // The offscreen screen shows the window on the next turn of the event loop, which paints it.
        QCoreApplication::processEvents();
        EXPECT_EQ(under->paints > 0, c.underIsPainted);
    }
}

TEST(DrawnFills, AHigherZPositionLiesAboveLaterSiblings)
{
    View root(QRectF(0, 0, 100, 100));
    View *raised = filled(QRectF(0, 0, 100, 50), Qt::blue);
    // A higher z position draws above a later sibling and wins hit tests, while the subview order
    // stays as added.
    raised->setZPosition(1);
    root.addSubview(raised);
    View *later = filled(QRectF(0, 0, 100, 100), Qt::red);
    root.addSubview(later);
    EXPECT_EQ(root.subviews(), (QList<View *>{raised, later})) << "the subview order is kept";
    EXPECT_EQ(root.hitTest({50, 25}), raised);
    EXPECT_EQ(root.hitTest({50, 75}), later);
    EXPECT_EQ(root.renderImage(1).pixelColor(50, 25), QColor(Qt::blue));
}

TEST(DrawnFills, AButtonShowsAPictureLargerThanItselfWithinItsBounds)
{
    QImage picture(60, 40, QImage::Format_ARGB32);
    picture.fill(Qt::green);
    Button button(Button::Type::Custom, QRectF(0, 0, 30, 30));
    button.setImage(picture, Control::Normal);
    button.layoutIfNeeded();
    // The 60 × 40 picture is halved to fit the 30-point width, giving 30 × 20, centred vertically
    // at y (30 − 20) / 2 = 5.
    EXPECT_EQ(button.imageView()->frame(), QRectF(0, 5, 30, 20));
}

} // namespace
