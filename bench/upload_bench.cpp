// The chunked upload's two costs that grow with the file: its MD5 digest of the file, timed
// against the system's md5sum of the same file in the same run (ratio per run; min and median
// over the repetitions), and the memory the upload needs beyond the caller's data, for a
// 1 GiB file against a 1 MiB one, uploaded to the local portal's file service in this process.
//
//   upload_bench                                   both
//   upload_bench --benchmark_filter=Digest         the digest only
// $ZANQ_BENCH_DIR picks the folder for the 1 GiB files (default: the system's temporary folder).
#include "app/config/AppConfig.h"
#include "app/web/QXFileStreamSeparation.h"
#include "app/web/QXUploadFileManager.h"
#include "platform/foundation/AppContainer.h"
#include "tools/portal-sim/PortalSimulator.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

constexpr qint64 kMiB = 1024 * 1024;

QTemporaryDir &workFolder()
{
    static QTemporaryDir folder(qEnvironmentVariable("ZANQ_BENCH_DIR", QDir::tempPath()) + QStringLiteral("/upload-bench-XXXXXX"));
    return folder;
}

// A file of pseudo-random bytes written a MiB at a time (made once per size).
QString benchFile(qint64 mebibytes)
{
    const QString path = workFolder().filePath(QStringLiteral("data-%1M.bin").arg(mebibytes));
    if (QFileInfo(path).size() == mebibytes * kMiB)
        return path;
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    QByteArray block(kMiB, Qt::Uninitialized);
    quint64 seed = 0x9e3779b97f4a7c15ull;
    for (qint64 m = 0; m < mebibytes; ++m) {
        for (qint64 i = 0; i < kMiB; i += 8) {
            seed ^= seed << 13;
            seed ^= seed >> 7;
            seed ^= seed << 17;
            memcpy(block.data() + i, &seed, 8);
        }
        file.write(block);
    }
    return path;
}

double seconds(const std::function<void()> &work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e9;
}

QString md5sumOf(const QString &path)
{
    QProcess process;
    process.start(QStringLiteral("md5sum"), {path});
    process.waitForFinished(-1);
    return QString::fromLatin1(process.readAllStandardOutput()).section(QLatin1Char(' '), 0, 0);
}

double minimum(const std::vector<double> &values)
{
    return values.empty() ? 0 : *std::min_element(values.begin(), values.end());
}

// Each run digests the file with the upload's digest and with md5sum, one after the other, so
// both see the same state of the page cache; the time reported is the upload's digest.
void BM_DigestAgainstMd5sum(benchmark::State &state)
{
    const QString path = benchFile(state.range(0));
    QXFileStreamSeparation::fileKeyMD5WithPath(path); // both start from a warm cache
    for (auto _ : state) {
        QString ours;
        QString theirs;
        const double oursSeconds = seconds([&] { ours = QXFileStreamSeparation::fileKeyMD5WithPath(path); });
        const double theirsSeconds = seconds([&] { theirs = md5sumOf(path); });
        if (ours != theirs)
            state.SkipWithError("the digests differ");
        state.SetIterationTime(oursSeconds);
        state.counters["md5sum_s"] = theirsSeconds;
        state.counters["ratio"] = oursSeconds / theirsSeconds;
    }
    state.SetBytesProcessed(state.iterations() * state.range(0) * kMiB);
}

qint64 statusKiB(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    status.open(QIODevice::ReadOnly);
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// Resets the process's peak resident size to its current one (Linux).
void resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

// The upload of a file of range(0) MiB, from the caller's data in memory to the file service:
// its peak resident memory beyond what the process held when it started.
void BM_UploadPeakMemory(benchmark::State &state)
{
    platform::AppContainer::setHome(workFolder().filePath(QStringLiteral("home")));
    portalsim::PortalSimulator portal;
    portal.setKeepsRequestBodies(false);
    portal.start();
    portal.fileService()->setStorageDirectory(workFolder().filePath(QStringLiteral("service")));
    SlicingUploadConfig config;
    config.siteURl = portal.baseUrl() + QStringLiteral("files/");
    config.checkFile_server = QStringLiteral("checkFile");
    config.checkChunk_server = QStringLiteral("checkChunk");
    config.upload_server = QStringLiteral("finishChunk");
    config.complete_upload_server = QStringLiteral("complete");

    QByteArray data;
    {
        QFile file(benchFile(state.range(0)));
        file.open(QIODevice::ReadOnly);
        data = file.readAll();
    }
    qint64 run = 0;
    for (auto _ : state) {
        // Each run changes one byte, so the service holds nothing of it yet.
        data[0] = char(++run);
        QXUploadFileManager manager;
        QEventLoop loop;
        bool success = false;
        resetPeak();
        const qint64 before = statusKiB("VmRSS:");
        manager.startExeUploadWithData(data, true, QStringLiteral("mp4"), config, [&](bool ok, const QVariant &) {
            success = ok;
            loop.quit();
        });
        if (manager.isUploading())
            loop.exec();
        const qint64 peak = statusKiB("VmHWM:");
        if (!success)
            state.SkipWithError("the upload failed");
        state.counters["peak_over_start_MiB"] = double(peak - before) / 1024.0;
        state.counters["data_MiB"] = double(data.size()) / double(kMiB);
    }
    QDir(workFolder().filePath(QStringLiteral("service"))).removeRecursively();
}

} // namespace

BENCHMARK(BM_DigestAgainstMd5sum)
    ->Arg(1024)
    ->Iterations(1)
    ->Repetitions(5)
    ->UseManualTime()
    ->ComputeStatistics("min", [](const std::vector<double> &v) { return minimum(v); })
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UploadPeakMemory)->Arg(1)->Arg(1024)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    AppConfig::registerDefaults();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
