#pragma once

#include <QObject>

namespace platform {

// Lives on the main thread: the Secret Service's answers are handed over to it, and it tells
// observers (tests, diagnostics) when a call to the service has been settled.
class KeychainActivity : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    void serviceCallSettled();
};

} // namespace platform
