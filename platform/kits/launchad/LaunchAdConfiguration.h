#pragma once

#include "platform/ui/ImageView.h"

#include <QRectF>
#include <QString>
#include <QVariant>

namespace platform {

// What the launch advert shows and how it goes away.
struct LaunchAdConfiguration
{
    enum class FinishAnimation { None = 0, Fade = 2, GrowAndFade = 3 };
    enum class SkipButton { None = 0, CountdownText = 4 }; // CountdownText: "3 跳过", "2 跳过", ...
    // Default: a cached image of the address is shown when there is one, else the image is
    // loaded and cached (the image loader's own behaviour).
    enum class ImageOption { Default = 1 };

    // Seconds the image stays once shown.
    double duration = 5;
    // Where the image lies in the window; empty = the whole window.
    QRectF frame;
    // An http(s) address of the image.
    QString imageAddress;
    // A picture among the program's resources; shown instead of the address when set.
    QString imageName;
    ImageOption imageOption = ImageOption::Default;
    // An animated picture plays once (true) or repeats (false); a still picture shows the same.
    bool animatedImageCyclesOnce = false;
    ImageView::ContentMode contentMode = ImageView::ContentMode::ScaleAspectFill;
    // Handed back with a tap on the image.
    QVariant openModel;
    FinishAnimation finishAnimation = FinishAnimation::GrowAndFade;
    double finishAnimationDuration = 0.8;
    SkipButton skipButton = SkipButton::CountdownText;
    // Whether the advert comes back each time the program returns to the foreground. The advert
    // is shown at launch only; a configuration asking for more is logged.
    bool showsOnEnterForeground = false;
};

} // namespace platform
