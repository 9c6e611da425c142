#pragma once

#include "platform/ui/ImageView.h"
#include "platform/ui/ViewController.h"

#include <QSize>

namespace platform {
class Button;
class ScrollView;
}

// The first-launch guide: three full-screen pictures on a paging scroll view, "跳过" on every
// page and "立即体验" on the last. Either button fades the guide out; only a fade that runs to
// its end removes the guide and stores "launched" (flushed at once), so the guide never shows
// again. While the consent pop-up has not been accepted it lies over the guide.
//
// Nobody keeps the controller: it lives as long as its view, which the application lays straight
// into the window.
class UserGuideViewController : public platform::ViewController
{
    Q_OBJECT
public:
    explicit UserGuideViewController(QObject *parent = nullptr);

    // YES while the stored mark "launched" is not set.
    static bool shouldShowWelcomeViewController();

    // The pictures drawn for a class of screens, chosen by the display mode in pixels.
    struct PictureSet
    {
        QString nameFormat; // "%d" stands for the page number
        platform::ImageView::ContentMode contentMode;
        QString logText; // empty for the default set
    };
    static PictureSet pictureSet(const QSize &modeSize);

    platform::ScrollView *scrollView() const { return m_scrollView; }
    platform::Button *skipButton() const { return m_skipButton; }
    platform::Button *startButton() const { return m_startButton; }

    void loadView() override;
    void viewDidLoad() override;

private:
    void addPages(double scale);
    void addSkipButton(double scale);
    void finish();

    platform::ScrollView *m_scrollView = nullptr;
    platform::Button *m_skipButton = nullptr;
    platform::Button *m_startButton = nullptr;
};
