#pragma once

#include "platform/kits/launchad/LaunchAdConfiguration.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/View.h"

#include <QObject>
#include <QPointer>

namespace platform {

class LaunchAdDelegate;

// The launch advert laid over the key window at the start of a run. setWaitDataDuration() lays
// the waiting background over the window and starts the wait; a configuration given within
// the wait has its image loaded (through the image loader, with its cache and size limit), and
// an image that arrives within the wait is shown for the configured duration with a counting
// skip button. When the wait passes without an image, or the display time ends, or the person
// skips (or a tap is answered YES), the advert goes away (with its finish animation when it
// was shown) and the delegate hears launchAdDidFinish() exactly once. A configuration that
// comes after that is ignored. All timing runs on the platform clock.
class LaunchAd : public QObject
{
    Q_OBJECT
public:
    enum class SourceType { None = 0, LaunchImage = 1 }; // LaunchImage: the resource "LaunchImage"

    static LaunchAd *shared();

    static void setLaunchSourceType(SourceType type);
    // Lays the waiting background over the key window (once per run) and starts the wait.
    static void setWaitDataDuration(double seconds);
    // The delegate that hears the end, also when no configuration ever comes. Not owned.
    static void setDelegate(LaunchAdDelegate *delegate);
    static void imageAdWithConfiguration(const LaunchAdConfiguration &configuration, LaunchAdDelegate *delegate);

    enum class Phase { Idle, Waiting, Showing, Finishing, Finished };
    Phase phase() const { return m_phase; }
    // What lies over the window now (null before and after), and its skip button.
    View *view() const { return m_view; }
    Button *skipButton() const { return m_skipButton; }
    // The advert's picture while it is shown (null before and after).
    ImageView *pictureView() const { return m_image; }

    ~LaunchAd() override;

private:
    explicit LaunchAd(QObject *parent = nullptr);
    void startWaiting(double seconds);
    void configure(const LaunchAdConfiguration &configuration);
    void show(const QImage &image);
    void countDown();
    void tapped(const QPointF &point);
    void finish();
    void report();

    Phase m_phase = Phase::Idle;
    SourceType m_sourceType = SourceType::LaunchImage;
    double m_waitSeconds = 3;
    LaunchAdConfiguration m_configuration;
    LaunchAdDelegate *m_delegate = nullptr;
    QPointer<View> m_view;
    QPointer<ImageView> m_image;
    QPointer<Button> m_skipButton;
    quint64 m_waitToken = 0;
    int m_remaining = 0;
};

} // namespace platform
