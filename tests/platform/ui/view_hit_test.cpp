// The hit test and the routing of real input through it.
#include "platform/ui/Button.h"
#include "platform/ui/TouchRouter.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

#include <QMouseEvent>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

using namespace platform;

namespace {

// One row of the parameterized hit test: how to change the front view, a point, and which of the
// two views must answer there.
struct HitCase
{
    // Also becomes the generated test name, so every name must stay unique once its
    // non-alphanumeric characters turn into underscores; gtest refuses duplicate parameterized
    // names.
    const char *name;
    std::function<void(View *)> configure; // applied to the front view
    QPointF point;                          // in window coordinates
    bool frontExpected;                     // true: the front view; false: the view behind
};

// A window with a back view and a front view lying over the same area (front on top).
class HitTest : public ::testing::TestWithParam<HitCase>
{
protected:
    // Runs before every case, so each case starts from an untouched front view; back is added
    // first, so front lies on top of it.
    void SetUp() override
    {
        window = std::make_unique<Window>(QRectF(0, 0, 375, 812));
        back = new View(QRectF(0, 0, 200, 200));
        // Front spans 50 to 150 on both axes, wholly inside back's 0 to 200, so any point that
        // misses front still lands on back.
        front = new View(QRectF(50, 50, 100, 100));
        window->addSubview(back);
        window->addSubview(front);
        window->makeKeyAndVisible();
    }
    std::unique_ptr<Window> window;
    View *back = nullptr;
    View *front = nullptr;
};

TEST_P(HitTest, AnswersTheTopMostViewThatTakesTouches)
{
    const HitCase &c = GetParam();
    c.configure(front);
    View *hit = window->hitTest(c.point);
    EXPECT_EQ(hit, c.frontExpected ? front : back) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HitTest,
    ::testing::Values(
        HitCase{"plain", [](View *) {}, {60, 60}, true},
        HitCase{"top-left corner is inside", [](View *) {}, {50, 50}, true},
        HitCase{"far edges are outside", [](View *) {}, {150, 150}, false},
        HitCase{"hidden", [](View *v) { v->setHidden(true); }, {60, 60}, false},
        HitCase{"interaction off", [](View *v) { v->setUserInteractionEnabled(false); }, {60, 60}, false},
        HitCase{"alpha below 0.01", [](View *v) { v->setAlpha(0.009); }, {60, 60}, false},
        HitCase{"alpha of 0.01 still takes touches", [](View *v) { v->setAlpha(0.01); }, {60, 60}, true},
        HitCase{"top margin grows the area", [](View *v) { v->setTouchMargins(10, 0, 0, 0); }, {60, 45}, true},
        HitCase{"without margins the same point misses", [](View *) {}, {60, 45}, false},
        HitCase{"right and left margins", [](View *v) { v->setTouchMargins(0, 20, 0, 20); }, {165, 60}, true},
        HitCase{"bottom margin", [](View *v) { v->setTouchMargins(0, 0, 8, 0); }, {60, 157}, true},
        HitCase{"beyond the margin", [](View *v) { v->setTouchMargins(10, 10, 10, 10); }, {60, 39}, false}),
    [](const auto &hitCase) {
        std::string name = hitCase.param.name;
        // isalnum on a negative char is undefined behaviour, hence the cast to unsigned char.
        for (char &ch : name)
            if (!isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

// The child sits at (10,10) inside a parent at (10,10), so it spans 20 to 40 in window
// coordinates: {25,25} lands on the child and {80,80} only on the parent.
TEST(HitTestTree, DeepestSubviewWinsAndRefusingParentsHideTheirChildren)
{
    Window window(QRectF(0, 0, 375, 812));
    auto *parent = new View(QRectF(10, 10, 100, 100));
    auto *child = new View(QRectF(10, 10, 20, 20));
    parent->addSubview(child);
    window.addSubview(parent);
    window.makeKeyAndVisible();
    EXPECT_EQ(window.hitTest({25, 25}), child);
    EXPECT_EQ(window.hitTest({80, 80}), parent);
    parent->setUserInteractionEnabled(false);
    // A parent that takes no touches hides its whole subtree, and the window itself answers as the
    // last view under the point.
    EXPECT_EQ(window.hitTest({25, 25}), &window);
    parent->setUserInteractionEnabled(true);
    parent->bringSubviewToFront(child);
    window.sendSubviewToBack(parent);
    // The cover fills the window and is added last, so it lies over parent and child whatever
    // their order among themselves.
    auto *cover = new View(QRectF(0, 0, 375, 812));
    window.addSubview(cover);
    EXPECT_EQ(window.hitTest({25, 25}), cover);
}

TEST(TouchRouting, RealMouseInputFollowsTheHitTest)
{
    Window window(QRectF(0, 0, 375, 812));
    auto *button = new Button(QRectF(100, 100, 40, 40));
    button->setTouchMargins(20, 20, 20, 20);
    auto *cover = new View(QRectF(0, 300, 375, 100));
    auto *buttonUnderCover = new Button(QRectF(10, 310, 40, 40));
    window.addSubview(button);
    window.addSubview(buttonUnderCover);
    window.addSubview(cover);
    window.makeKeyAndVisible();
    int taps = 0, coveredTaps = 0;
    QObject::connect(button, &Control::tapped, [&] { ++taps; });
    QObject::connect(buttonUnderCover, &Control::tapped, [&] { ++coveredTaps; });

    // The button spans 100 to 140; margins of 20 grow its area to 80 to 160, so 90 is taken and 70
    // is not.
    TouchRouter::tapAt(&window, {90, 90});   // on the grown margin, outside the widget
    EXPECT_EQ(taps, 1);
    TouchRouter::tapAt(&window, {70, 70});   // beyond the margin
    EXPECT_EQ(taps, 1);
    // The cover is added after the covered button and spans y 300 to 400, so it answers at
    // {20,320}; it has no tap action, so the covered button counts nothing.
    TouchRouter::tapAt(&window, {20, 320});  // the cover takes it
    EXPECT_EQ(coveredTaps, 0);
    cover->setHidden(true);
    TouchRouter::tapAt(&window, {20, 320});
    EXPECT_EQ(coveredTaps, 1);
    // The disabled button still lies under {110,110} but counts no tap.
    button->setEnabled(false);
    TouchRouter::tapAt(&window, {110, 110});
    EXPECT_EQ(taps, 1);
}

// The text refuses touches, so a tap on it falls to the row and runs the row's gesture; a tap on
// the button counts for the button alone, as rowTaps stays at 1.
TEST(TouchRouting, TapGestureOfAnAncestorRunsUnlessAControlTakesTheTap)
{
    Window window(QRectF(0, 0, 375, 812));
    auto *row = new View(QRectF(0, 0, 375, 60));
    auto *text = new View(QRectF(10, 10, 100, 40));
    text->setUserInteractionEnabled(false);
    auto *button = new Button(QRectF(300, 10, 40, 40));
    row->addSubview(text);
    row->addSubview(button);
    window.addSubview(row);
    window.makeKeyAndVisible();
    int rowTaps = 0, buttonTaps = 0;
    row->addTapGesture([&] { ++rowTaps; });
    QObject::connect(button, &Control::tapped, [&] { ++buttonTaps; });
    window.tapAt({20, 20});
    window.tapAt({310, 20});
    EXPECT_EQ(rowTaps, 1);
    EXPECT_EQ(buttonTaps, 1);
    // A press that moves away before its release is no tap.
    TouchRouter::pressAt(&window, {20, 20});
    // The row ends at y = 60, so y = 200 lies outside it.
    TouchRouter::moveTo(&window, {20, 200});
    TouchRouter::releaseAt(&window, {20, 200});
    EXPECT_EQ(rowTaps, 1);
}

// A view hosting an input widget of its own, which records the real events it gets.
class NativeInputView : public View
{
public:
    // The recorder is a child widget of this view sized to its frame, so a position in it equals a
    // position in the view.
    explicit NativeInputView(const QRectF &frame)
        : View(frame)
        , input(new Recorder(this))
    {
        setAcceptsNativeInput(true);
        input->setGeometry(0, 0, int(frame.width()), int(frame.height()));
    }
    // Keeps every single-point event, such as presses, moves, releases and wheels, and marks it
    // handled; any other event gets the widget's normal handling.
    struct Recorder : QWidget
    {
        using QWidget::QWidget;
        QList<QEvent::Type> events;
        QPointF lastPosition;
        bool event(QEvent *event) override
        {
            if (auto *mouse = dynamic_cast<QSinglePointEvent *>(event)) {
                events.append(event->type());
                lastPosition = mouse->position();
                return true;
            }
            return QWidget::event(event);
        }
    };
    Recorder *input;
};

// The shadow spans y 80 to 280 in window coordinates, over the page's 100 to 500, so it covers the
// spot {50,150}.
TEST(TouchRouting, InputWidgetGetsPressesAndWheelsUnderAWiderUnclippedSibling)
{
    Window window(QRectF(0, 0, 375, 812));
    auto *page = new NativeInputView(QRectF(0, 100, 375, 400));
    // Added later and unclipped: its widget grows to cover its subview, which lies over the page
    // but takes no touches, so the hit test answers the page.
    auto *bar = new View(QRectF(0, 0, 375, 100));
    bar->setClipsToBounds(false);
    auto *shadow = new View(QRectF(0, 80, 375, 200));
    shadow->setUserInteractionEnabled(false);
    bar->addSubview(shadow);
    window.addSubview(page);
    window.addSubview(bar);
    window.makeKeyAndVisible();
    const QPointF spot(50, 150);
    ASSERT_EQ(window.hitTest(spot), page);
    // The test only proves something if another widget, not the input widget, lies at the spot.
    ASSERT_NE(window.childAt(spot.toPoint()), page->input) << "nothing lies over the page: the case is not shown";

    TouchRouter::pressAt(&window, spot);
    TouchRouter::moveTo(&window, spot + QPointF(0, 5));
    TouchRouter::releaseAt(&window, spot + QPointF(0, 5));
    TouchRouter::wheelAt(&window, spot, QPointF(0, -30));
    const QList<QEvent::Type> expected{QEvent::MouseButtonPress, QEvent::MouseMove, QEvent::MouseButtonRelease,
                                       QEvent::Wheel};
    EXPECT_EQ(page->input->events, expected);
    // The last event is the wheel at {50,150}; less the page's origin at y = 100, that gives
    // {50,50}.
    EXPECT_EQ(page->input->lastPosition, QPointF(50, 50)); // in the input widget's coordinates
}

// Outer at (20,30) holds inner at (10,10), so inner's origin is (30,40) in the window, and a null
// target gives the same window coordinates. A bounds origin of y = 5 on outer shifts its content
// up by 5, to (30,35).
TEST(ViewGeometry, ConvertsBetweenViewsThroughBoundsOrigins)
{
    Window window(QRectF(0, 0, 375, 812));
    auto *outer = new View(QRectF(20, 30, 200, 200));
    auto *inner = new View(QRectF(10, 10, 50, 50));
    outer->addSubview(inner);
    window.addSubview(outer);
    EXPECT_EQ(inner->convertPointToView({0, 0}, nullptr), QPointF(30, 40));
    EXPECT_EQ(inner->convertPointFromView({30, 40}, nullptr), QPointF(0, 0));
    outer->setBounds(QRectF(0, 5, 200, 200)); // scrolled by 5
    EXPECT_EQ(inner->convertPointToView({0, 0}, &window), QPointF(30, 35));
    EXPECT_EQ(outer->convertRectToView(inner->frame(), nullptr), QRectF(30, 35, 50, 50));
    // The tag search reaches inner two levels down and answers null until some view carries the
    // tag.
    EXPECT_EQ(window.viewWithTag(7), nullptr);
    inner->setTag(7);
    EXPECT_EQ(window.viewWithTag(7), inner);
}

} // namespace
