/*
 * A thin front for main-thread work. Delayed scheduling, cancelling, counting and clearing all go
 * to the shared MainQueueScheduler, while sync() hands work to the application object's thread and
 * blocks until it has run.
 */
#include "platform/foundation/MainQueue.h"

#include "platform/foundation/MainQueueScheduler.h"

#include <QCoreApplication>
#include <QThread>

namespace platform {

MainQueue::Token MainQueue::after(double seconds, std::function<void()> work)
{
    return MainQueueScheduler::instance().schedule(seconds, nullptr, std::move(work));
}

MainQueue::Token MainQueue::after(double seconds, QObject *context, std::function<void()> work)
{
    if (!context)
        return 0; // the context is already gone: nothing to run
    return MainQueueScheduler::instance().schedule(seconds, context, std::move(work));
}

void MainQueue::sync(const std::function<void()> &work)
{
    QCoreApplication *application = QCoreApplication::instance();
    // With no application object there is no event loop to hand work to, so the work runs at once
    // on whatever thread called.
    if (!application || QThread::currentThread() == application->thread()) {
        work();
        return;
    }
    QMetaObject::invokeMethod(application, work, Qt::BlockingQueuedConnection);
}

void MainQueue::cancel(Token token)
{
    MainQueueScheduler::instance().cancel(token);
}

int MainQueue::pendingCount()
{
    return MainQueueScheduler::instance().pendingCount();
}

void MainQueue::clear()
{
    MainQueueScheduler::instance().clear();
}

} // namespace platform
