#pragma once

#include <QByteArray>
#include <QString>
#include <QVariantMap>
#include <functional>

namespace platform {

// What the push client reports, on the main thread. Every completion may be called once;
// the client only logs what it is given.
class PushClientDelegate
{
public:
    virtual ~PushClientDelegate() = default;

    // The gateway gave this installation its client id.
    virtual void didRegisterClient(const QString &clientId) = 0;

    // Asked first for every notification the gateway sends to be shown: one the application
    // declines is dropped, neither shown, changed by the notification service nor reported.
    virtual bool acceptsNotification(const QVariantMap & /*userInfo*/) { return true; }

    // A notification arrived while the application is in the foreground. `completion` takes the
    // presentation options (alert 4, badge 1, sound 2; 0 presents nothing).
    virtual void willPresentNotification(const QVariantMap &userInfo, std::function<void(int options)> completion) = 0;

    // A notification reached the running application while it is not in the foreground.
    // `completion` takes a fetch result (0 new data, 1 no data, 2 failed).
    virtual void didReceiveNotification(const QVariantMap &userInfo, std::function<void(int fetchResult)> completion) = 0;

    // A transparent message: a payload for the application that shows nothing by itself.
    virtual void didReceivePayload(const QByteArray &payload, const QString &taskId, const QString &messageId,
                                   bool offline, const QString &appId, std::function<void(int fetchResult)> completion) = 0;
};

} // namespace platform
