// Describing values ("%@" texts) of growing nesting depth, and reading hostile JSON: the time
// per byte of the description should stay flat as the depth doubles (the description itself
// grows with the square of the depth, because every level is indented), and a 2 KB text of
// nested arrays should be refused in microseconds.
//
//   describe_bench
#include "platform/foundation/ValueHelpers.h"

#include <benchmark/benchmark.h>

namespace {

QVariant nestedLists(int depth)
{
    QVariant value = 0;
    for (int i = 0; i < depth; ++i)
        value = QVariantList{value};
    return value;
}

void DescribeNested(benchmark::State &state)
{
    const QVariant value = nestedLists(int(state.range(0)));
    qint64 bytes = 0;
    for (auto _ : state) {
        const QString text = platform::describe(value);
        bytes += text.size();
        benchmark::DoNotOptimize(text);
    }
    state.SetBytesProcessed(bytes);
}
BENCHMARK(DescribeNested)->Arg(125)->Arg(250)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond);

void RefuseDeepJson(benchmark::State &state)
{
    const QByteArray json = "{\"code\":500,\"msg\":" + QByteArray(1000, '[') + QByteArray(1000, ']') + "}";
    for (auto _ : state) {
        bool ok = true;
        benchmark::DoNotOptimize(platform::jsonToVariant(json, &ok));
    }
}
BENCHMARK(RefuseDeepJson)->Iterations(100)->Unit(benchmark::kMicrosecond);   // each refusal writes a log line

} // namespace

BENCHMARK_MAIN();
