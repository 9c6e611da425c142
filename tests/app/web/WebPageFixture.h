#pragma once

// A school site on 127.0.0.1 (pages and the portal's token sign-in), a key window, and waits on
// the real web engine that end as soon as their condition holds.
#include "support/Wait.h"
#include "app/config/AppConfig.h"
#include "platform/foundation/Configuration.h"
#include "platform/foundation/Log.h"
#include "platform/ui/Window.h"
#include "platform/web/WebView.h"
#include "support/PortalBases.h"
#include "support/TestHttpServer.h"

#include <QHash>
#include <QJsonDocument>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace webapptest {

constexpr int kEngineTimeoutMs = 60000;

// The set-up function that hybrid pages carry, written only against the common page-side API.
inline const char *bridgeSetupScript()
{
    return R"(
function setupWebViewJavascriptBridge(callback) {
    if (window.WebViewJavascriptBridge) { return callback(WebViewJavascriptBridge); }
    if (window.WVJBCallbacks) { return window.WVJBCallbacks.push(callback); }
    window.WVJBCallbacks = [callback];
    var WVJBIframe = document.createElement('iframe');
    WVJBIframe.style.display = 'none';
    WVJBIframe.src = 'https://__bridge_loaded__';
    document.documentElement.appendChild(WVJBIframe);
    setTimeout(function () { document.documentElement.removeChild(WVJBIframe) }, 0);
}
window.received = [];
setupWebViewJavascriptBridge(function (bridge) {
    ['onQrResult2H5', 'onWechatResult2H5', 'onGetBDLocation'].forEach(function (name) {
        bridge.registerHandler(name, function (data) { window.received.push({name: name, data: data}); });
    });
    window.bridgeReady = true;
});
)";
}

// A page titled `title` that sets up the bridge and records the page handlers called on it.
inline QByteArray bridgePage(const QString &title, const QString &body = QString())
{
    return QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>%1</title><script>%2</script>"
                          "</head><body>%3</body></html>")
        .arg(title, QString::fromLatin1(bridgeSetupScript()), body)
        .toUtf8();
}

inline bool waitFor(const std::function<bool()> &condition)
{
    return testsupport::waitUntil(condition, kEngineTimeoutMs);
}

// The script's value in the page shown now; a script that never answers fails the case here.
inline QVariant evaluate(platform::WebView *view, const QString &script)
{
    auto done = std::make_shared<bool>(false);
    auto value = std::make_shared<QVariant>();
    view->evaluateJavaScript(script, [done, value](const QVariant &result) {
        *value = result;
        *done = true;
    });
    if (!testsupport::waitUntil([&] { return *done; }, kEngineTimeoutMs))
        ADD_FAILURE() << "the page never answered the script: " << script.toStdString();
    return *value;
}

inline bool waitForScript(platform::WebView *view, const QString &condition)
{
    return waitFor([&] { return evaluate(view, condition).toBool(); });
}

// Until the page shown now has been drawn: only then does it take clicks.
inline bool waitForPaint(platform::WebView *view)
{
    auto painted = std::make_shared<bool>(false);
    view->whenPagePainted([painted] { *painted = true; });
    return waitFor([&] { return *painted; });
}

inline bool waitForTitle(platform::WebView *view, const QString &title)
{
    return waitFor([&] { return view->title() == title && !view->isLoading(); });
}

// Calls a native handler from the page with a JSON data text and waits for the answer:
// the reply's JSON text, or a null text when none came in time.
inline QString callNative(platform::WebView *view, const QString &handler, const QString &dataJson = QStringLiteral("{}"),
                          bool waitForReply = true)
{
    evaluate(view, QStringLiteral("window.reply = undefined; WebViewJavascriptBridge.callHandler(%1, %2, "
                                  "function (r) { window.reply = JSON.stringify(r); }); true")
                       .arg(u'"' + handler + u'"', dataJson));
    if (!waitForReply)
        return QString();
    if (!waitForScript(view, QStringLiteral("window.reply !== undefined")))
        return QString();
    return evaluate(view, QStringLiteral("window.reply")).toString();
}

// The page handlers the page has seen called, as JSON text.
inline QString received(platform::WebView *view)
{
    return evaluate(view, QStringLiteral("JSON.stringify(window.received)")).toString();
}

class LogLines
{
public:
    LogLines() { m_id = platform::Log::addSink([this](const QString &line) { lines.append(line); }); }
    ~LogLines() { platform::Log::removeSink(m_id); }
    bool contains(const QString &part) const
    {
        return std::any_of(lines.begin(), lines.end(), [&](const QString &line) { return line.contains(part); });
    }
    bool waitFor(const QString &part) const { return webapptest::waitFor([&] { return contains(part); }); }
    QString text() const { return lines.join(u'\n'); }
    QStringList lines;

private:
    int m_id;
};

// The school site and the portal behind it, on one test server. The portal's base addresses
// point at it, so its host (127.0.0.1) is the school's own.
class SchoolSite
{
public:
    SchoolSite()
    {
        server.setHandler([this](const testsupport::ReceivedRequest &request) { return answer(request); });
        platform::Configuration::instance().setOverrides(testsupport::portalBasesAt(server.baseUrl()));
    }

    void addPage(const QString &path, const QByteArray &html) { m_pages.insert(path, html); }
    QString url(const QString &path) const { return server.baseUrl() + path.mid(1); }
    // The same page under the name "localhost": another host, so a foreign origin.
    QString foreignUrl(const QString &path) const
    {
        return QStringLiteral("http://localhost:%1%2").arg(server.port()).arg(path);
    }
    int requestsFor(const QString &path) const
    {
        return std::count_if(server.requests().begin(), server.requests().end(),
                             [&](const testsupport::ReceivedRequest &r) { return r.path() == path; });
    }
    const testsupport::ReceivedRequest *lastRequestFor(const QString &path) const
    {
        for (auto it = server.requests().rbegin(); it != server.requests().rend(); ++it) {
            if (it->path() == path)
                return &*it;
        }
        return nullptr;
    }

    // The portal's answer to operations ("start" -> reply body).
    QHash<QString, QByteArray> operations;
    testsupport::TestHttpServer server;

private:
    testsupport::CannedReply answer(const testsupport::ReceivedRequest &request)
    {
        const QString start = request.queryValue(QStringLiteral("start"));
        if (!start.isEmpty() && operations.contains(start))
            return testsupport::CannedReply::json(operations.value(start));
        if (m_pages.contains(request.path()))
            return {200, "text/html; charset=utf-8", m_pages.value(request.path()), {}, false};
        return {404, "text/plain", "not found", {}, false};
    }

    QHash<QString, QByteArray> m_pages;
};

} // namespace webapptest
