/*
 * Runs one shared retry counter for push binding. Each schedule call counts one retry and queues
 * the bind on the main queue after the delay, with this object as context.
 */
#include "app/session/PushBindRetry.h"

#include "app/session/LoginModel.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/MainQueue.h"
#include "platform/foundation/SharedInstance.h"

namespace {

constexpr double kBindRetryDelay = 3600.0;
constexpr qint64 kMaxBindRetries = 10;

} // namespace

PushBindRetry *PushBindRetry::sharedInstance()
{
    return platform::sharedInstance<PushBindRetry>([]() { return new PushBindRetry; });
}

void PushBindRetry::schedule(std::function<void()> bind)
{
    // The count rises when a retry is scheduled, not when it fails, and nothing here resets it.
    // Once ten have been scheduled, the eleventh call returns at once.
    if (m_failedCount >= kMaxBindRetries)
        return;
    ++m_failedCount;
    platform::MainQueue::after(kBindRetryDelay, this, [bind = std::move(bind)] {
        // Whoever signed out meanwhile must not have this device bound to them again.
        if (!LoginModel::sharedInstance()->isLogin()) {
            platform::log(QStringLiteral("push binding retry skipped: nobody is signed in"));
            return;
        }
        bind();
    });
}
