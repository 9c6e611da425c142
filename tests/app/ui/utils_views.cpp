/*
 * Tests the view utilities: frame setters and getters, screen positions, enlarged touch areas,
 * loading views from registered nibs, the base screen's back button, error view and bar items,
 * finding the controller on top, the list of screen class names, and the status strip. Fixture
 * tests get a fresh key window, while the others build their own windows and views. One test runs
 * the CMake script that writes the class list over temporary headers and reads the names back from
 * its output. Transitions are finished with platform::Clock::advance before anything is checked.
 */
#include "app/ui/BaseViewController.h"
#include "app/ui/ErrorView.h"
#include "app/ui/UIViewControllerBarItem.h"
#include "app/ui/UIViewFrame.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Configuration.h"
#include "platform/foundation/Log.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Window.h"
#include "support/LogLines.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

using platform::View;

namespace {

TEST(UtilsViewFrame, SettersReplaceOneValueAndKeepTheRest)
{
    View view(QRectF(10, 20, 30, 40));
    // setRight moves the view so its right edge sits at 100 and keeps the width, so x becomes 100
    // - 30 = 70; setBottom likewise gives y = 60.
    setRight(&view, 100);
    EXPECT_EQ(view.frame(), QRectF(70, 20, 30, 40));
    setBottom(&view, 100);
    EXPECT_EQ(view.frame(), QRectF(70, 60, 30, 40));
    // setCenterX places the centre, so x is 0 - 30 / 2 = -15; setCenterY gives y = 0 - 40 / 2 =
    // -20.
    setCenterX(&view, 0);
    EXPECT_EQ(view.frame(), QRectF(-15, 60, 30, 40));
    setCenterY(&view, 0);
    EXPECT_EQ(view.frame(), QRectF(-15, -20, 30, 40));
    setWidth(&view, 50);
    setHeight(&view, 60);
    // setX and setTop change only the origin and keep the size just set, so right is 1 + 50 = 51
    // and bottom is 2 + 60 = 62.
    setX(&view, 1);
    setTop(&view, 2);
    EXPECT_EQ(view.frame(), QRectF(1, 2, 50, 60));
    EXPECT_EQ(right(&view), 51);
    EXPECT_EQ(bottom(&view), 62);
    // setSize keeps the origin.
    setSize(&view, QSizeF(5, 6));
    EXPECT_EQ(view.frame(), QRectF(1, 2, 5, 6));
}

TEST(UtilsViewFrame, ScreenPositionsAddUpTheChain)
{
    platform::Window window(QRectF(0, 0, 375, 812));
    auto *outer = new View(QRectF(20, 5, 200, 200));
    auto *inner = new View(QRectF(10, 7, 50, 50));
    addSubviews(&window, {outer});
    addSubviews(outer, {inner});
    // Screen positions add each origin up the superview chain: x is 20 + 10 = 30 and y is 5 + 7 =
    // 12, with the window at the origin.
    EXPECT_EQ(screenX(inner), 30);
    EXPECT_EQ(screenY(inner), 12);
}

// The platform's hit test covers the cases; here only what the utilities add: the order of the
// four margins and the point test going through them.
TEST(UtilsViewFrame, EnlargedEdgesGrowTheTouchAreaInTheirOrder)
{
    View plain(QRectF(0, 0, 40, 40));
    EXPECT_EQ(enlargedRect(&plain), QRectF(0, 0, 40, 40));
    // Margins go top, right, bottom, left: top 1 and left 4 move the origin to (-4, -1), and the
    // size grows to 40 + 4 + 2 = 46 by 40 + 1 + 3 = 44.
    setEnlargeEdgeWithTop(&plain, 1, 2, 3, 4);
    EXPECT_EQ(enlargedRect(&plain), QRectF(-4, -1, 46, 44));
    // -3.5 lies inside the left margin of 4, and -4.5 lies outside it.
    EXPECT_TRUE(pointInside(&plain, {-3.5, 20}));
    EXPECT_FALSE(pointInside(&plain, {-4.5, 20}));
    plain.setHidden(true);
    // A hidden view takes no touches, even inside its own frame.
    EXPECT_FALSE(pointInside(&plain, {20, 20}));
}

TEST(UtilsViewFrame, TransparentViewsLetTouchesThrough)
{
    platform::Window window(QRectF(0, 0, 375, 812));
    window.setHidden(false);
    auto *below = new View(QRectF(0, 0, 100, 100));
    auto *above = new View(QRectF(0, 0, 100, 100));
    addSubviews(&window, {below, above});
    EXPECT_EQ(window.hitTest(QPointF(50, 50)), above);
    // At alpha 0.005 the upper view lets the hit test fall through to the view below.
    above->setAlpha(0.005);
    EXPECT_EQ(window.hitTest(QPointF(50, 50)), below);
}

// No nib holds an object of this class, so loading it must fail.
class NibSecond : public View
{
    Q_OBJECT
};

TEST(UtilsViewFrame, NibLoadingAnswersTheFirstObjectOfTheClass)
{
    // The registered nib yields a plain View first and an ErrorView second, so loading has to pass
    // over the plain View to find the ErrorView.
    platform::Nib::registerNib(QStringLiteral("TwoViews"), [] {
        return QList<QObject *>{new View, new ErrorView};
    });
    // unique_ptr takes ownership of the loaded view so it is deleted at the end of the test.
    std::unique_ptr<ErrorView> loaded(loadFromNIBNamed<ErrorView>(QStringLiteral("TwoViews")));
    EXPECT_NE(loaded, nullptr);

    // LogLines collects log output from here on, so the error messages can be counted.
    const testsupport::LogLines log;
    EXPECT_EQ(loadFromNIBNamed<NibSecond>(QStringLiteral("TwoViews")), nullptr);
    EXPECT_EQ(log.count("error: WrongNibFormat: Nib for 'TwoViews' must contain one UIView, and its class must be 'NibSecond'"), 1)
        << log.text().toStdString();
    // Without a name, the class name serves as the nib name, so the error names 'NibSecond'.
    EXPECT_EQ(loadFromNIB<NibSecond>(), nullptr);
    EXPECT_EQ(log.count("error: WrongNibFormat: Nib for 'NibSecond'"), 1) << log.text().toStdString();

    // ErrorView loads from its own nib with its refresh button in place.
    std::unique_ptr<ErrorView> errorView(loadFromNIB<ErrorView>());
    ASSERT_NE(errorView, nullptr);
    EXPECT_NE(errorView->refreshBtn(), nullptr);
}

// A screen that counts its back presses through the platform's stack changes.
class TestScreen : public BaseViewController
{
    Q_OBJECT
public:
    using BaseViewController::BaseViewController;
    // The back button is the custom view of the left bar item; it is null when there is no item or
    // the item's view is not a button.
    platform::Button *backButton()
    {
        platform::BarButtonItem *item = navigationItem()->leftBarButtonItem();
        return item ? qobject_cast<platform::Button *>(item->customView()) : nullptr;
    }
};

class UtilsBaseScreen : public ::testing::Test
{
protected:
    // Each test gets its own key window, and TearDown destroys it.
    void SetUp() override
    {
        window = std::make_unique<platform::Window>();
        window->makeKeyAndVisible();
    }
    void TearDown() override { window.reset(); }
    std::unique_ptr<platform::Window> window;
};

TEST_F(UtilsBaseScreen, FirstScreenOfAStackHasNoBackButtonAndAPushedOnePops)
{
    auto *first = new TestScreen;
    auto *navigation = new platform::NavigationController(first, window.get());
    window->setRootViewController(navigation);
    // On load the screen's view gets a fixed background colour and the bar gets white titles.
    EXPECT_EQ(first->view()->backgroundColor(), QColor(240, 247, 253));
    EXPECT_EQ(first->backButton(), nullptr);
    EXPECT_EQ(navigation->navigationBar()->titleTextAttributes().foregroundColor, QColor(Qt::white));

    auto *second = new TestScreen;
    // Even without animation, the clock is moved so the push settles before the back button is
    // read.
    navigation->pushViewController(second, false);
    platform::Clock::advance(1);
    platform::Button *back = second->backButton();
    ASSERT_NE(back, nullptr);
    // The back button is 40 x 40, with its content shifted 20 to the left.
    EXPECT_EQ(back->frame().size(), QSizeF(40, 40));
    EXPECT_EQ(back->contentEdgeInsets(), (platform::EdgeInsets{0, -20, 0, 20}));
    EXPECT_EQ(back->titleColor(platform::Control::Highlighted), QColor(128, 128, 128)) << "the platform's 50 % grey";
    back->sendTouchUpInside();
    EXPECT_EQ(navigation->viewControllers().size(), 1);   // popped at once, without animation
}

// When the screen is the root of a navigation stack that was presented, its back button dismisses
// the stack instead of popping.
TEST_F(UtilsBaseScreen, PresentedRootOfItsOwnStackDismisses)
{
    auto *root = new platform::ViewController;
    window->setRootViewController(root);
    QPointer<TestScreen> presented = new TestScreen;
    auto *navigation = new platform::NavigationController(presented);
    root->present(navigation, false);
    platform::Clock::advance(1);
    ASSERT_NE(presented->backButton(), nullptr);
    presented->backButton()->sendTouchUpInside();
    platform::Clock::advance(1);
    EXPECT_EQ(root->presentedViewController(), nullptr);
    delete root;
}

TEST_F(UtilsBaseScreen, ErrorViewShowsFullScreenAndItsButtonHidesIt)
{
    auto *screen = new TestScreen;
    window->setRootViewController(screen);
    // The error view is added over the screen's view at the main screen's full size.
    screen->showErrorView();
    ErrorView *errorView = screen->errorView();
    ASSERT_NE(errorView, nullptr);
    EXPECT_EQ(errorView->superview(), screen->view());
    EXPECT_EQ(errorView->frame().size(), platform::Screen::mainScreen().bounds().size());
    // Its refresh button takes it out of its superview.
    errorView->refreshBtn()->sendTouchUpInside();
    EXPECT_EQ(errorView->superview(), nullptr);
    screen->showErrorView();
    EXPECT_EQ(screen->errorView(), errorView);  // made once
    // Clearing the root first detaches the screen from the window before it is deleted.
    window->setRootViewController(nullptr);
    delete screen;
}

TEST_F(UtilsBaseScreen, BestControllerFollowsPresentationsAndStacks)
{
    auto *top = new platform::ViewController;
    auto *navigation = new platform::NavigationController(top, window.get());
    window->setRootViewController(navigation);
    // findBestViewController follows a navigation stack to its top controller and then to any
    // controller that one presents.
    EXPECT_EQ(findBestViewController(navigation), top);
    auto *presented = new platform::ViewController;
    top->present(presented, false);
    platform::Clock::advance(1);
    EXPECT_EQ(findBestViewController(navigation), presented);
    // currentViewController gives the same controller, starting from the window whose root is this
    // stack.
    EXPECT_EQ(currentViewController(), presented);

    platform::NavigationController empty;
    // A navigation controller that holds no controllers answers itself.
    EXPECT_EQ(findBestViewController(&empty), &empty);
}

// Every screen class of the program is listed, whichever folder it lies in and whether or not
// anything makes it; screens whose names lack the word are not.
TEST(UtilsViewControllerNames, AllVCNameListsEveryScreenClassOfTheProgram)
{
    const QStringList names = allVCName();
    const QStringList screens{"BaseViewController", "DemoViewController", "UserGuideViewController",
                              "AuthLoginViewController", "ChooseSchoolViewController", "LoginViewController",
                              "LoginViewController2", "PActivateViewController", "PSetingAccountViewController",
                              "OLMiniProgramStyleViewController", "PHomeViewController", "QXOutLinkViewController"};
    for (const QString &screen : screens)
        EXPECT_TRUE(names.contains(screen)) << qPrintable(screen);
    // Names ending in VC are absent, since only names containing ViewController are collected.
    EXPECT_FALSE(names.contains("QRCodeGenerateVC"));
    EXPECT_FALSE(names.contains("ScanSuccessJumpVC"));
    // filter leaves the list unchanged only when every name contains 'ViewController'.
    EXPECT_EQ(names.filter("ViewController"), names);
    // Building a set drops duplicates, so equal sizes show that no name repeats.
    EXPECT_EQ(QSet<QString>(names.cbegin(), names.cend()).size(), names.size()) << "each once";
}

// The list is written from the headers: definitions count, whatever their form; a name in a
// comment, a declaration, a friend, an enum class and a struct do not.
TEST(UtilsViewControllerNames, ClassListIsMadeFromDefinitionsOnly)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The helper makes any folders in the path, writes the text and returns the file's path for
    // the header list.
    const auto write = [&](const QString &name, const QByteArray &text) {
        QFile file(dir.filePath(name));
        QDir().mkpath(QFileInfo(file).path());
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        return file.fileName();
    };
    // This header mixes every form that must be skipped, such as comments, a forward declaration,
    // a nested enum class, a friend, a struct and a class without the word, around one real
    // definition whose body holds ';' and '}' inside a string.
    const QString first = write("app/a/First.h", R"(#pragma once
// class CommentViewController : public Base {
/* class BlockViewController
{ */
class DeclaredViewController;
class FirstViewController : public platform::ViewController, public Other
{
    Q_OBJECT
    enum class ModeViewController { One };
    friend class FriendViewController;
    int counts[3]; const char *text = "a;b}";
};
class NotAScreen : public FirstViewController {};
struct PlainViewController {};
)");
    // A definition split over lines with final, and one with the brace right after the name, must
    // both count.
    const QString second = write("app/b/Second.h", R"(#pragma once
class SecondViewController final
    : public FirstViewController
{
};
class ThirdViewController{};
)");
    ASSERT_FALSE(first.isEmpty());
    ASSERT_FALSE(second.isEmpty());
    // headers.txt lists the second header before the first, which sets the expected order of the
    // output.
    write("headers.txt", (second + "\n" + first + "\n").toUtf8());

    QProcess cmake;
    // The script runs in CMake's script mode, with the header list and the output path passed as
    // -D variables.
    cmake.start(ZANQ_CMAKE_COMMAND, {"-DHEADER_LIST=" + dir.filePath("headers.txt"),
                                     "-DOUTPUT=" + dir.filePath("list.cpp"), "-P", ZANQ_VC_CLASS_LIST_SCRIPT});
    ASSERT_TRUE(cmake.waitForFinished());
    // A failing script shows its error output in the assertion message.
    ASSERT_EQ(cmake.exitCode(), 0) << cmake.readAllStandardError().constData();
    QFile generated(dir.filePath("list.cpp"));
    ASSERT_TRUE(generated.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(generated.readAll());
    QStringList listed;
    // Each name appears in the output as QStringLiteral("Name"), so the captures give the names in
    // the order written.
    for (const QRegularExpressionMatch &match : QRegularExpression(R"re(QStringLiteral\("(\w+)"\))re").globalMatch(text))
        listed << match.captured(1);
    EXPECT_EQ(listed, QStringList({"SecondViewController", "ThirdViewController", "FirstViewController"}))
        << "in the order of the headers given";
}

TEST_F(UtilsBaseScreen, TitleItemsScaleTheirFontWithTheWindowWidth)
{
    // Width 0: no key window at all, which counts as the narrowest.
    const struct { double width; double points; } cases[] = {{0, 14}, {320, 14}, {375, 16}, {414, 18}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.width);
        // optional lets a window be made only for the nonzero widths and dropped at the end of
        // each pass.
        std::optional<platform::Window> sized;
        if (c.width > 0) {
            sized.emplace(QRectF(0, 0, c.width, 700));
            sized->makeKeyWindow();
        } else {
            // For width 0 the fixture's window is destroyed, so no key window remains.
            window.reset();
            ASSERT_EQ(platform::Application::shared()->keyWindow(), nullptr);
        }
        platform::ViewController controller;
        int taps = 0;
        // The font size steps with the key window's width: 14 at width 0 and 320, 16 at 375, and
        // 18 at 414.
        setRightItemWithTitle(&controller, QStringLiteral("完成"), Qt::red, [&] { ++taps; });
        platform::BarButtonItem *item = controller.navigationItem()->rightBarButtonItem();
        ASSERT_NE(item, nullptr);
        // The title gets a trailing space added.
        EXPECT_EQ(item->title(), QStringLiteral("完成 "));
        EXPECT_EQ(item->style(), platform::BarButtonItem::Style::Done);
        const platform::TextAttributes attributes = item->titleTextAttributes(platform::BarButtonItem::Normal);
        ASSERT_TRUE(attributes.font.has_value());
        EXPECT_EQ(platform::Font::pointSize(*attributes.font), c.points);
        EXPECT_EQ(attributes.foregroundColor, QColor(Qt::red));
        // Triggering the item runs the block once.
        item->trigger();
        EXPECT_EQ(taps, 1);
    }
}

TEST_F(UtilsBaseScreen, ImageItemsRunTheirBlockOncePerTap)
{
    platform::ViewController controller;
    int taps = 0;
    setLeftItemWithImage(&controller, QStringLiteral("set_btn_return"), [&] { ++taps; });
    auto *button = qobject_cast<platform::Button *>(controller.navigationItem()->leftBarButtonItem()->customView());
    ASSERT_NE(button, nullptr);
    // The image item makes a 40 x 50 button whose image is shifted 20 to the left.
    EXPECT_EQ(button->frame(), QRectF(0, 0, 40, 50));
    EXPECT_EQ(button->imageEdgeInsets(), (platform::EdgeInsets{0, -20, 0, 0}));
    EXPECT_FALSE(button->image().isNull());
    button->sendTouchUpInside();
    button->sendTouchUpInside();
    // Each touch runs the block once, so two touches count 2.
    EXPECT_EQ(taps, 2);
}

TEST_F(UtilsBaseScreen, StatusStripShowsTheColourOverTheWindowTop)
{
    // Calling twice recolours the one strip rather than adding a second.
    setStatusBarColor(Qt::red);
    setStatusBarColor(QColor(61, 209, 135));
    int strips = 0;
    for (View *subview : window->subviews()) {
        // The strip is found by its frame: width 375 at the window top and as tall as the status
        // bar.
        if (subview->frame() == QRectF(0, 0, 375, platform::Screen::mainScreen().statusBarHeight())) {
            ++strips;
            EXPECT_EQ(subview->backgroundColor(), QColor(61, 209, 135));
            // The strip takes no touches, so taps pass through to the views beneath.
            EXPECT_FALSE(subview->isUserInteractionEnabled());
        }
    }
    EXPECT_EQ(strips, 1);
}

} // namespace

#include "utils_views.moc"
