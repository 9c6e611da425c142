// One page message handed to the bridge as the web channel hands it over, with the message log
// and the web home's masker on: a message far over the bound (refused unread) and one at the
// bound (read, masked, logged cut short), from a trusted page and from an untrusted one. A
// refusal should take microseconds whatever the message's size; the read at the bound
// milliseconds. Each run writes one log line.
//
//   bridge_message_bench
#include "app/web/BridgeLogMasker.h"
#include "platform/web/BridgeTransport.h"
#include "platform/web/JavascriptBridge.h"
#include "platform/web/WebView.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

namespace {

// The JSON text of a call of a handler with an address of the given length in all.
QString callOfLength(qsizetype length)
{
    const QString head = QStringLiteral(R"({"handlerName":"quickLoginApp","data":{"href":"https://school.example/?)");
    const QString tail = QStringLiteral(R"("}})");
    return head + QString(length - head.size() - tail.size(), QLatin1Char('q')) + tail;
}

void HandMessage(benchmark::State &state)
{
    const qsizetype length = state.range(0);
    const bool trusted = state.range(1) != 0;
    platform::JavascriptBridge::enableLogging(true);
    BridgeLogMasker::install();
    platform::JavascriptBridge bridge(nullptr);
    bridge.setOriginPredicate([trusted](const QUrl &) { return trusted; });
    int heard = 0;
    bridge.registerHandler(QStringLiteral("quickLoginApp"),
                           [&heard](const QVariantMap &, const platform::JavascriptBridge::Reply &) { ++heard; });
    auto *transport = bridge.findChild<platform::BridgeTransport *>();
    const QString message = callOfLength(length);
    for (auto _ : state)
        transport->postMessage(message);
    state.counters["heard"] = heard;
}
BENCHMARK(HandMessage)
    ->ArgNames({"characters", "trusted"})
    ->Args({50 * 1024 * 1024, 1})
    ->Args({50 * 1024 * 1024, 0})
    ->Args({platform::JavascriptBridge::kDefaultMaximumMessageLength, 1})
    ->Args({platform::JavascriptBridge::kDefaultMaximumMessageLength, 0})
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
