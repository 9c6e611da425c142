#pragma once

#include <QObject>
#include <functional>

class QThreadPool;

namespace platform {

// A private queue that runs its pieces of work one after another, in the order they were put
// on it, on one background thread (the phone's private serial queue). A piece may block while
// it waits for the main thread; the main thread must never wait for the queue.
class SerialQueue : public QObject
{
    Q_OBJECT
public:
    explicit SerialQueue(QObject *parent = nullptr);
    // Waits for the piece that is running; pieces not yet started are dropped.
    ~SerialQueue() override;

    void async(std::function<void()> work);

private:
    QThreadPool *m_pool;
};

} // namespace platform
