#pragma once

#include <QPointF>
#include <QVariant>

namespace platform {

// Told about the launch advert's taps and its end.
class LaunchAdDelegate
{
public:
    virtual ~LaunchAdDelegate() = default;
    // A tap on the image; answering YES closes the advert, NO keeps it (the countdown goes on).
    virtual bool launchAdClicked(const QVariant &openModel, const QPointF &point)
    {
        Q_UNUSED(openModel);
        Q_UNUSED(point);
        return true;
    }
    // The advert (or its waiting background) has gone: exactly once per launch, also when no
    // configuration or no image ever came.
    virtual void launchAdDidFinish() {}
};

} // namespace platform
