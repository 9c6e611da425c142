#include "platform/foundation/SerialQueue.h"

#include <QThreadPool>

namespace platform {

SerialQueue::SerialQueue(QObject *parent)
    : QObject(parent)
    , m_pool(new QThreadPool(this))
{
    // One thread and a first-in, first-out queue of equal priorities: strictly serial.
    m_pool->setMaxThreadCount(1);
    m_pool->setExpiryTimeout(-1);
}

SerialQueue::~SerialQueue()
{
    m_pool->clear();
    m_pool->waitForDone();
}

void SerialQueue::async(std::function<void()> work)
{
    if (work)
        m_pool->start(std::move(work));
}

} // namespace platform
