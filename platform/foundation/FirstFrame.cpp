/*
 * Keeps one process-wide flag and a list of waiting work: whenPainted() appends to the list until
 * markPainted() sets the flag, after which work goes straight to the main queue with its context.
 * Test resets clear both.
 */
#include "platform/foundation/FirstFrame.h"

#include "platform/foundation/MainQueue.h"
#include "platform/foundation/TestHooks.h"

#include <QPointer>
#include <vector>

namespace platform {

namespace {

struct Waiting
{
    QPointer<QObject> context;
    std::function<void()> work;
};

bool g_painted = false;
std::vector<Waiting> g_waiting;

void registerReset()
{
    static const bool registered = [] {
        TestHooks::onReset([] {
            g_painted = false;
            g_waiting.clear();
        });
        return true;
    }();
    Q_UNUSED(registered);
}

} // namespace

void FirstFrame::markPainted()
{
    registerReset();
    if (g_painted)
        return;
    g_painted = true;
    std::vector<Waiting> waiting;
    // The list is swapped out first, so it is left empty; a piece whose context is already gone is
    // dropped here.
    waiting.swap(g_waiting);
    for (Waiting &piece : waiting) {
        if (piece.context)
            MainQueue::after(0, piece.context, std::move(piece.work));
    }
}

bool FirstFrame::isPainted()
{
    return g_painted;
}

void FirstFrame::whenPainted(QObject *context, std::function<void()> work)
{
    registerReset();
    if (g_painted)
        MainQueue::after(0, context, std::move(work));
    else
        g_waiting.push_back({context, std::move(work)});
}

} // namespace platform
