/*
 * Shows a launch advert over the key window, as a shared object going from Idle to Waiting,
 * Showing, Finishing and Finished. startWaiting() lays a white layer over the window and sets a
 * timer; configure() then shows a named picture or loads one by address, and show() places it with
 * an optional countdown skip button. Whether the timer, the countdown, the skip button or an
 * accepted tap ends it, report() removes the layer and tells the delegate once.
 */
#include "platform/kits/launchad/LaunchAd.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/MainQueue.h"
#include "platform/foundation/SharedInstance.h"
#include "platform/kits/images/ImageLoader.h"
#include "platform/kits/launchad/LaunchAdDelegate.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Application.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

#include <QtMath>

namespace platform {

namespace {

// Size in points of the skip button, kept kSkipMargin from the layer's right edge and 10 points
// below the status bar.
constexpr double kSkipWidth = 70;
constexpr double kSkipHeight = 30;
constexpr double kSkipMargin = 15;

// The layer over the window: the waiting background, later the image; it takes every touch
// while it lies there, and hands taps on the image to the advert.
class AdLayer : public View
{
public:
    using View::View;
    std::function<void(const QPointF &)> onTap;

    // Only the end of a touch reaches onTap; beginnings, moves and cancels are taken and dropped.
    void touchesEnded(const QPointF &point) override
    {
        if (onTap)
            onTap(point);
    }
    void touchesBegan(const QPointF &) override {}
    void touchesMoved(const QPointF &) override {}
    void touchesCancelled() override {}
};

QString skipTitle(int seconds) { return QStringLiteral("%1 跳过").arg(seconds); }

// A full-screen picture is large: a file's picture made for a bigger screen is scaled once to the
// pixels it is shown at on this one (its size in points at the screen's scale), and only that is
// kept while the advert shows.
QImage atShownSize(const QImage &image, const QSizeF &shownPoints)
{
    const double scale = Screen::mainScreen().scale();
    const QSize pixels = (shownPoints * scale).toSize();
    // Only a picture larger than the shown pixels in width or height is scaled: shown at 375 x 812
    // points on a screen of scale 3, anything over 1125 x 2436 pixels is scaled to that size.
    if (pixels.isEmpty() || (image.width() <= pixels.width() && image.height() <= pixels.height()))
        return image;
    QImage shown = image.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    shown.setDevicePixelRatio(scale);
    return shown;
}

} // namespace

LaunchAd::LaunchAd(QObject *parent)
    : QObject(parent)
{
}

LaunchAd::~LaunchAd()
{
    if (m_waitToken)
        MainQueue::cancel(m_waitToken);
    delete m_view.data();
}

LaunchAd *LaunchAd::shared()
{
    return sharedInstance<LaunchAd>([] { return new LaunchAd; });
}

void LaunchAd::setLaunchSourceType(SourceType type) { shared()->m_sourceType = type; }

void LaunchAd::setWaitDataDuration(double seconds) { shared()->startWaiting(seconds); }

void LaunchAd::setDelegate(LaunchAdDelegate *delegate) { shared()->m_delegate = delegate; }

void LaunchAd::imageAdWithConfiguration(const LaunchAdConfiguration &configuration, LaunchAdDelegate *delegate)
{
    LaunchAd *ad = shared();
    if (delegate)
        ad->m_delegate = delegate;
    ad->configure(configuration);
}

void LaunchAd::startWaiting(double seconds)
{
    // The duration is kept even once waiting has begun, but only a first call lays a layer and
    // starts a timer.
    m_waitSeconds = seconds;
    if (m_phase != Phase::Idle)
        return;
    Window *window = Application::shared()->keyWindow();
    m_phase = Phase::Waiting;
    if (window) {
        auto *layer = new AdLayer(window->bounds());
        layer->setBackgroundColor(Qt::white);
        layer->onTap = [this](const QPointF &point) { tapped(point); };
        if (m_sourceType == SourceType::LaunchImage) {
            auto *background = new ImageView(layer->bounds());
            background->setImageNamed(QStringLiteral("LaunchImage"));
            background->setContentMode(ImageView::ContentMode::ScaleAspectFill);
            layer->addSubview(background);
        }
        window->addSubview(layer);
        m_view = layer;
    } else {
        log(QStringLiteral("LaunchAd: no key window to lie over"));
    }
    // The token lets show() cancel the timer; when it fires, only a wait still going on is
    // reported as finished without an advert.
    m_waitToken = MainQueue::after(seconds, this, [this] {
        m_waitToken = 0;
        if (m_phase == Phase::Waiting) {
            log(QStringLiteral("LaunchAd: no advert within %1 s").arg(m_waitSeconds));
            report();
        }
    });
}

void LaunchAd::configure(const LaunchAdConfiguration &configuration)
{
    // A configuration without an earlier setWaitDataDuration() starts the wait with the duration
    // kept so far.
    if (m_phase == Phase::Idle)
        startWaiting(m_waitSeconds);
    if (m_phase != Phase::Waiting) {
        log(QStringLiteral("LaunchAd: a configuration came after the advert's time; ignored"));
        return;
    }
    m_configuration = configuration;
    if (configuration.showsOnEnterForeground)
        log(QStringLiteral("LaunchAd: the advert is shown at launch only, not again on entering the foreground"));
    // A named picture is shown at once; a missing name leaves the wait to run out to its timer.
    if (!configuration.imageName.isEmpty()) {
        const QImage picture = Image::named(configuration.imageName);
        if (picture.isNull())
            log(QStringLiteral("LaunchAd: no picture named \"%1\"; the wait goes on").arg(configuration.imageName));
        else
            show(picture);
        return;
    }
    // The advert itself is the target, so a later configuration's load supersedes this one; only
    // the completion is used, and an image arriving after the wait has ended is dropped.
    ImageLoader::shared()->loadImage(this, configuration.imageAddress, QImage(), {},
                                     [this](const QImage &image, bool loaded) {
                                         if (loaded && m_phase == Phase::Waiting)
                                             show(image);
                                     });
}

void LaunchAd::show(const QImage &image)
{
    if (m_waitToken) {
        MainQueue::cancel(m_waitToken);
        m_waitToken = 0;
    }
    m_phase = Phase::Showing;
    // With no key window there is no layer to show on, so the advert ends at once.
    if (!m_view) {
        report();
        return;
    }
    const QRectF frame = m_configuration.frame.isEmpty() ? m_view->bounds() : m_configuration.frame;
    auto *picture = new ImageView(frame);
    // The full picture and content mode are set first so imageRect() gives the rectangle the
    // picture fills, which is then the size it is scaled to.
    picture->setImage(image);
    picture->setContentMode(m_configuration.contentMode);
    picture->setImage(atShownSize(image, picture->imageRect().size()));
    picture->setClipsToBounds(true);
    m_view->addSubview(picture);
    m_image = picture;

    // Whole seconds, at least one: a duration of 4.2 counts down 5, 4, 3, 2, 1 and ends on the
    // fifth tick.
    m_remaining = qMax(1, qCeil(m_configuration.duration));
    if (m_configuration.skipButton == LaunchAdConfiguration::SkipButton::CountdownText) {
        auto *skip = new Button(Button::Type::Custom);
        skip->setTitle(skipTitle(m_remaining));
        skip->setTitleFont(Font::systemFont(13));
        skip->setTitleColor(Qt::white);
        skip->setBackgroundColor(QColor(0, 0, 0, 102));
        skip->setCornerRadius(kSkipHeight / 2);
        const double top = Screen::mainScreen().statusBarHeight() + 10;
        skip->setFrame(QRectF(m_view->bounds().width() - kSkipWidth - kSkipMargin, top, kSkipWidth, kSkipHeight));
        skip->addAction([this] { finish(); });
        m_view->addSubview(skip);
        m_skipButton = skip;
    }
    // The countdown's timers carry no token; countDown() checks the phase, so ticks after a skip
    // or tap do nothing.
    MainQueue::after(1, this, [this] { countDown(); });
}

void LaunchAd::countDown()
{
    if (m_phase != Phase::Showing)
        return;
    if (--m_remaining <= 0) {
        finish();
        return;
    }
    if (m_skipButton)
        m_skipButton->setTitle(skipTitle(m_remaining));
    MainQueue::after(1, this, [this] { countDown(); });
}

void LaunchAd::tapped(const QPointF &point)
{
    if (m_phase != Phase::Showing || !m_image || !m_image->frame().contains(point))
        return;
    // The delegate decides: a true answer ends the advert, a false one leaves it showing.
    if (m_delegate && m_delegate->launchAdClicked(m_configuration.openModel, point))
        finish();
}

void LaunchAd::finish()
{
    if (m_phase != Phase::Showing)
        return;
    m_phase = Phase::Finishing;
    View *layer = m_view;
    if (!layer || m_configuration.finishAnimation == LaunchAdConfiguration::FinishAnimation::None) {
        report();
        return;
    }
    layer->setUserInteractionEnabled(false); // the window beneath is usable while the advert fades
    const bool grows = m_configuration.finishAnimation == LaunchAdConfiguration::FinishAnimation::GrowAndFade;
    Animation::animate(
        m_configuration.finishAnimationDuration,
        [layer, grows] {
            if (grows)
                layer->setTransform(QTransform::fromScale(1.5, 1.5));
            layer->setAlpha(0);
        },
        [self = QPointer<LaunchAd>(this)](bool) {
            if (self)
                self->report();
        });
}

// Removes what lies over the window and tells the delegate, once.
void LaunchAd::report()
{
    // Finished is final, so the delegate is told once, whichever path ends the advert.
    if (m_phase == Phase::Finished)
        return;
    m_phase = Phase::Finished;
    if (m_view) {
        m_view->removeFromSuperview();
        // deleteLater, since report() can run from the action of the skip button that lies in this
        // layer.
        m_view->deleteLater();
    }
    m_view = nullptr;
    if (m_delegate)
        m_delegate->launchAdDidFinish();
}

} // namespace platform
