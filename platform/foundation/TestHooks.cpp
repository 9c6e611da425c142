#include "platform/foundation/TestHooks.h"

#include <QMutex>
#include <vector>

namespace platform {

namespace {
QMutex &hooksMutex()
{
    static QMutex mutex;
    return mutex;
}

std::vector<std::function<void()>> &hooks()
{
    static std::vector<std::function<void()>> list;
    return list;
}
} // namespace

void TestHooks::onReset(std::function<void()> reset)
{
    if (!reset)
        return;
    QMutexLocker lock(&hooksMutex());
    hooks().push_back(std::move(reset));
}

void TestHooks::resetAll()
{
    // A hook may register further hooks or reset shared instances that register again, so run
    // over a copy taken before the first call.
    std::vector<std::function<void()>> current;
    {
        QMutexLocker lock(&hooksMutex());
        current = hooks();
    }
    for (const auto &reset : current)
        reset();
}

} // namespace platform
