#pragma once

#include "platform/ui/ImageView.h"

#include <QRectF>
#include <QString>
#include <QVariant>

namespace platform {

// What the launch advert shows and how it goes away.
struct LaunchAdConfiguration
{
    enum class FinishAnimation { None = 0, GrowAndFade = 3 };
    enum class SkipButton { None = 0, CountdownText = 4 }; // CountdownText: "3 跳过", "2 跳过", ...

    // Seconds the image stays once shown.
    double duration = 5;
    // Where the image lies in the window; empty = the whole window.
    QRectF frame;
    // An http(s) address of the image.
    QString imageAddress;
    ImageView::ContentMode contentMode = ImageView::ContentMode::ScaleAspectFill;
    // Handed back with a tap on the image.
    QVariant openModel;
    FinishAnimation finishAnimation = FinishAnimation::GrowAndFade;
    double finishAnimationDuration = 0.8;
    SkipButton skipButton = SkipButton::CountdownText;
};

} // namespace platform
