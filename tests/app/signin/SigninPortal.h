/*
 * Test fixture that points the program's portal bases at a local test HTTP server, answers each
 * request from a table keyed by its "start" query value, and captures log lines. SetUp installs
 * the configuration overrides, the handler and the log sink before any test body runs, so a case
 * fills replies and then drives the app. requestsFor and logCount then read back what the server
 * received and what was logged. tapBackButton is a free helper for screens whose back control is a
 * custom view in the left bar button.
 */
#pragma once

// A portal on 127.0.0.1 for the sign-in tests: the four base addresses of the program point at
// it, and each operation ("start") answers what the case sets.
#include "QStringPrinter.h"
#include "app/config/AppConfig.h"
#include "platform/foundation/Configuration.h"
#include "platform/foundation/Log.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "support/PortalBases.h"
#include "support/TestHttpServer.h"

#include <QHash>
#include <gtest/gtest.h>

// Taps the screen's back button where it shows in the window; false when it has none.
inline bool tapBackButton(platform::Window *window, platform::ViewController *screen)
{
    platform::BarButtonItem *item = screen->navigationItem()->leftBarButtonItem();
    // A missing item, an item without a custom view, or a button not yet in any window all end in
    // false, because there would be no window point to tap.
    platform::View *button = item ? item->customView() : nullptr;
    if (!button || !button->window())
        return false;
    // Layout runs first so the button's frame, and so the tap point, reflect current geometry.
    window->layoutIfNeeded();
    // Converting the bounds to nullptr yields window coordinates, and the tap lands at the
    // button's centre.
    window->tapAt(button->convertRectToView(button->bounds(), nullptr).center());
    return true;
}

class SigninPortal : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The overrides go in before any test body runs, so every base URL the app reads during
        // the case resolves to this server.
        platform::Configuration::instance().setOverrides(testsupport::portalBasesAt(server.baseUrl()));
        server.setHandler([this](const testsupport::ReceivedRequest &request) {
            const QString start = request.queryValue("start");
            // A start value with no entry in replies gets an empty JSON object with status 404, so
            // a case only stubs the operations it expects.
            return replies.contains(start) ? replies.value(start) : testsupport::CannedReply::json("{}", 404);
        });
        // The sink id is kept so TearDown removes exactly this sink; lines are appended in the
        // order they are logged.
        m_sink = platform::Log::addSink([this](const QString &line) { logLines.append(line); });
    }
    void TearDown() override { platform::Log::removeSink(m_sink); }

    QList<testsupport::ReceivedRequest> requestsFor(const QString &start) const
    {
        QList<testsupport::ReceivedRequest> found;
        // Keeps the server's order of receipt; a start value never seen yields an empty list.
        for (const auto &request : server.requests())
            if (request.queryValue("start") == start)
                found.append(request);
        return found;
    }
    int logCount(const QString &text) const
    {
        int count = 0;
        for (const QString &line : logLines)
            count += line.contains(text) ? 1 : 0;
        return count;
    }

    testsupport::TestHttpServer server;
    QHash<QString, testsupport::CannedReply> replies;
    QStringList logLines;

private:
    // Stays -1 until SetUp adds the sink.
    int m_sink = -1;
};
