#pragma once

#include "support/Wait.h"
#include "platform/web/WebView.h"

#include <QSignalSpy>
#include <QTest>
#include <QVariant>
#include <gtest/gtest.h>

// Waits for the engine, never for wall-clock time: every wait ends as soon as its condition holds.
namespace webtest {

constexpr int kEngineTimeoutMs = 60000;

inline bool loadAndWait(platform::WebView &view, const QUrl &url)
{
    QSignalSpy finished(&view, &platform::WebView::loadFinished);
    view.load(url);
    return finished.wait(kEngineTimeoutMs) && finished.last().value(0).toBool();
}

inline QVariant evaluate(platform::WebView &view, const QString &script)
{
    bool done = false;
    QVariant result;
    view.evaluateJavaScript(script, [&](const QVariant &value) {
        result = value;
        done = true;
    });
    if (!testsupport::waitUntil([&] { return done; }, kEngineTimeoutMs))
        ADD_FAILURE() << "the page never answered the script: " << script.toStdString();
    return result;
}

// Until the page shown now has been drawn: only then does it take clicks.
inline bool waitForPaint(platform::WebView &view)
{
    bool painted = false;
    view.whenPagePainted([&] { painted = true; });
    return testsupport::waitUntil([&] { return painted; }, kEngineTimeoutMs);
}

inline bool waitForTitle(platform::WebView &view, const QString &title)
{
    return testsupport::waitUntil([&] { return view.title() == title; }, kEngineTimeoutMs);
}

} // namespace webtest
