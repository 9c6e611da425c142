// The launch advert over the window: how long each phase lasts on the platform clock, the skip
// button and taps, and that the end is reported exactly once whatever happened.
#include "platform/foundation/Clock.h"
#include "platform/kits/launchad/LaunchAd.h"
#include "platform/kits/launchad/LaunchAdDelegate.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "support/TestEnvironment.h"
#include "support/TestHttpServer.h"

#include <QBuffer>
#include <QCoreApplication>
#include <gtest/gtest.h>
#include <memory>

using namespace platform;
using testsupport::CannedReply;

namespace {

// Records each tap's openModel and counts finish reports. answer is what a tap returns to the
// advert: false keeps it showing, and true ends it.
class Recorder : public LaunchAdDelegate
{
public:
    bool answer = false;
    QList<QVariant> clicks;
    int finishes = 0;
    bool launchAdClicked(const QVariant &openModel, const QPointF &) override
    {
        clicks << openModel;
        return answer;
    }
    void launchAdDidFinish() override { ++finishes; }
};

// A solid red PNG; large.png asks for 1500 x 3000 so that the advert has to scale it down.
QByteArray png(const QSize &size = QSize(30, 60))
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

class LaunchAdTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Any other path, missing.png included, gets 404, which leaves the advert without an
        // image.
        server.setHandler([](const testsupport::ReceivedRequest &request) {
            if (request.path() == "/ad.png")
                return CannedReply{200, "image/png", png(), {}, false};
            if (request.path() == "/large.png")
                return CannedReply{200, "image/png", png(QSize(1500, 3000)), {}, false};
            return CannedReply{404, "text/plain", "missing", {}, false};
        });
        // Every test starts with a visible window and the recorder set as delegate before any
        // advert is configured.
        startRun();
    }
    // A new run of the program: a fresh window, the advert waiting for its data again.
    void startRun()
    {
        window = std::make_unique<Window>();
        window->makeKeyAndVisible();
        // The recorder outlives the runs inside one test, so its finish count starts again with
        // each run.
        recorder.finishes = 0;
        LaunchAd::setDelegate(&recorder);
        // With a data wait of 2 seconds and no image, the background leaves after exactly 2
        // seconds; the first test checks 1.99 and then 0.01.
        LaunchAd::setWaitDataDuration(2);
    }
    LaunchAd *ad() const { return LaunchAd::shared(); }
    // True only while the advert's view exists and is the window's topmost subview.
    bool overWindow() const { return ad()->view() && window->subviews().last() == ad()->view(); }
    // The default duration of 3 seconds yields the skip button's countdown 3, 2, 1.
    void configure(const QString &path, double duration = 3)
    {
        LaunchAdConfiguration configuration;
        configuration.duration = duration;
        configuration.imageAddress = server.baseUrl() + path;
        configuration.openModel = QStringLiteral("link");
        LaunchAd::imageAdWithConfiguration(configuration, &recorder);
    }
    void showAdvert(const QString &path = QStringLiteral("ad.png"))
    {
        configure(path);
        // Waits for the phase to leave Waiting, then requires Showing, so a failed load stops the
        // test here and not at a later check.
        ASSERT_TRUE(testsupport::waitUntil([&] { return ad()->phase() != LaunchAd::Phase::Waiting; }));
        ASSERT_EQ(ad()->phase(), LaunchAd::Phase::Showing);
    }
    void tap(View *view)
    {
        // Pending events run first; the view's bounds are converted to window coordinates and
        // tapped at their centre.
        QCoreApplication::processEvents();
        window->tapAt(view->convertRectToView(view->bounds(), nullptr).center());
    }

    testsupport::TestHttpServer server;
    std::unique_ptr<Window> window;
    Recorder recorder;
};

TEST_F(LaunchAdTest, WithoutAdvertTheWaitingBackgroundGoesAfterTheDataWait)
{
    // The empty path configures nothing, and missing.png gets 404: in both cases no advert shows.
    for (const char *path : {"", "missing.png"}) {
        SCOPED_TRACE(path);
        if (*path) {
            configure(path);
            ASSERT_TRUE(testsupport::waitUntil([&] { return server.requests().size() == 1; }));
            // Lets the 404 reply be handled before the waiting background is checked.
            QCoreApplication::processEvents();
        }
        EXPECT_TRUE(overWindow()) << "the waiting background lies over the window";
        EXPECT_EQ(window->hitTest(QPointF(100, 400)), ad()->view()) << "and takes the touches meanwhile";
        Clock::advance(1.99);
        EXPECT_TRUE(overWindow());
        EXPECT_EQ(recorder.finishes, 0);
        Clock::advance(0.01);
        EXPECT_EQ(ad()->view(), nullptr);
        EXPECT_EQ(recorder.finishes, 1);

        // An advert that comes too late is not shown, and the end is not reported again.
        configure("ad.png");
        // An advert configured after the end is ignored: the phase stays Finished and no second
        // finish is reported.
        Clock::advance(10);
        EXPECT_EQ(ad()->phase(), LaunchAd::Phase::Finished);
        EXPECT_EQ(recorder.finishes, 1);
        // The next run.
        testsupport::restart();
        startRun();
    }
}

TEST_F(LaunchAdTest, AdvertCountsDownThreeSecondsThenGrowsAndFades)
{
    showAdvert();
    EXPECT_TRUE(overWindow());
    ASSERT_NE(ad()->skipButton(), nullptr);
    EXPECT_EQ(ad()->skipButton()->title(), "3 跳过");
    Clock::advance(1);
    EXPECT_EQ(ad()->skipButton()->title(), "2 跳过");
    Clock::advance(1);
    EXPECT_EQ(ad()->skipButton()->title(), "1 跳过");
    EXPECT_EQ(recorder.finishes, 0) << "the data wait no longer counts once the image shows";
    // The countdown reads 3, 2 and 1 at 0, 1 and 2 seconds; after 2.99 seconds the advert still
    // shows, and at 3 it starts finishing.
    Clock::advance(0.99);
    EXPECT_EQ(ad()->phase(), LaunchAd::Phase::Showing);
    Clock::advance(0.01);
    EXPECT_EQ(ad()->phase(), LaunchAd::Phase::Finishing);
    // At the start of finishing the view already has its end state, scaled by 1.5 and fully
    // transparent, and it no longer takes touches.
    EXPECT_EQ(ad()->view()->transform(), QTransform::fromScale(1.5, 1.5));
    EXPECT_DOUBLE_EQ(ad()->view()->alpha(), 0);
    EXPECT_EQ(window->hitTest(QPointF(100, 400)), window.get()) << "the fading advert lets touches through";
    // Finishing takes 0.8 seconds: at 0.79 nothing has been reported, and at 0.8 the finish is
    // reported once and the view is gone.
    Clock::advance(0.79);
    EXPECT_EQ(recorder.finishes, 0);
    Clock::advance(0.01);
    EXPECT_EQ(recorder.finishes, 1);
    EXPECT_EQ(ad()->view(), nullptr);
    Clock::advance(10);
    EXPECT_EQ(recorder.finishes, 1);
}

TEST_F(LaunchAdTest, TapsAskTheDelegateAndTheSkipButtonEndsTheAdvert)
{
    showAdvert();
    // A tap on the image passes the configured openModel "link" to the delegate.
    tap(ad()->view());
    EXPECT_EQ(recorder.clicks, QList<QVariant>({QStringLiteral("link")}));
    EXPECT_EQ(ad()->phase(), LaunchAd::Phase::Showing) << "answered NO: the advert stays";
    Clock::advance(1);
    EXPECT_EQ(ad()->skipButton()->title(), "2 跳过") << "and the countdown goes on";

    // The skip button ends the advert without asking the delegate.
    tap(ad()->skipButton());
    EXPECT_EQ(ad()->phase(), LaunchAd::Phase::Finishing);
    EXPECT_EQ(recorder.clicks.size(), 1) << "the skip button is no tap on the image";
    Clock::advance(0.8);
    EXPECT_EQ(recorder.finishes, 1);
    Clock::advance(5);
    EXPECT_EQ(recorder.finishes, 1);
}

TEST_F(LaunchAdTest, ATapAnsweredYesEndsTheAdvert)
{
    recorder.answer = true;
    showAdvert();
    tap(ad()->view());
    EXPECT_EQ(ad()->phase(), LaunchAd::Phase::Finishing);
    Clock::advance(0.8);
    EXPECT_EQ(recorder.finishes, 1);
}

// A picture made for a larger screen is kept only at the pixels it is shown at: a 1500 x 3000
// picture filling 375 x 812 points covers 406 x 812 of them, 1218 x 2436 pixels at scale 3.
TEST_F(LaunchAdTest, ALargePictureIsKeptAtTheSizeItIsShownAt)
{
    // The pixel sizes checked below hold only at a screen scale of 3.
    ASSERT_EQ(Screen::mainScreen().scale(), 3);
    showAdvert(QStringLiteral("large.png"));
    ImageView *picture = ad()->pictureView();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->image().size(), QSize(1218, 2436));
    EXPECT_EQ(picture->imageRect().size().toSize(), QSize(406, 812)) << "shown as before";
    EXPECT_EQ(picture->image().pixelColor(600, 1200), QColor(Qt::red));
}

// A picture of the program's resources needs no data wait; a fading end does not grow.
TEST_F(LaunchAdTest, AResourcePictureShowsAtOnceAndFades)
{
    // imageName takes the picture from the program's resources instead of a server, and Fade ends
    // the advert without growing it.
    LaunchAdConfiguration configuration;
    configuration.duration = 2;
    configuration.imageName = QStringLiteral("LaunchImage");
    configuration.finishAnimation = LaunchAdConfiguration::FinishAnimation::Fade;
    LaunchAd::imageAdWithConfiguration(configuration, &recorder);
    ASSERT_EQ(ad()->phase(), LaunchAd::Phase::Showing);
    EXPECT_TRUE(server.requests().isEmpty());
    Clock::advance(2);
    EXPECT_EQ(ad()->phase(), LaunchAd::Phase::Finishing);
    EXPECT_EQ(ad()->view()->transform(), QTransform());
    EXPECT_DOUBLE_EQ(ad()->view()->alpha(), 0);
    Clock::advance(0.8);
    EXPECT_EQ(recorder.finishes, 1);

    // A name that names no picture shows nothing: the wait ends as without an advert.
    testsupport::restart();
    startRun();
    configuration.imageName = QStringLiteral("NoSuchPicture");
    LaunchAd::imageAdWithConfiguration(configuration, &recorder);
    // An unknown resource name leaves the advert waiting, and the 2-second data wait then ends it
    // with one finish report.
    EXPECT_EQ(ad()->phase(), LaunchAd::Phase::Waiting);
    Clock::advance(2);
    EXPECT_EQ(recorder.finishes, 1);
}

} // namespace
