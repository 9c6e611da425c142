// Start to first frame, and peak memory at that frame: the program (a first start in a fresh
// container, which shows the sign-in screen) against the floor (an empty Qt window with a CJK
// label), each started as a process of its own on the offscreen platform, alternating, several
// runs. The clock runs from starting the process to its line "first frame painted", which each
// writes once its first paint pass is over (the whole frame painted and handed to the screen);
// the memory is the process's peak resident size (VmHWM) read at that moment. Both a later start
// and a first start (which also draws the first-launch guide) are measured. The fair floor is the
// same window in a program linked with Qt WebEngine: a program that shows web pages loads its
// libraries at start. A third, the same window linked to every shared library the program loads
// at start, tells what the program's other libraries cost beyond the web engine's.
#include "StartFigures.h"
#include "platform/foundation/AppContainer.h"
#include "platform/foundation/UserDefaults.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

struct Sample
{
    double milliseconds = -1;
    double peakMiB = -1;
};

double peakResidentMiB(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return -1;
}

Sample startOnce(const QString &program, const QStringList &arguments, bool laterStart)
{
    QTemporaryDir home;
    if (laterStart)
        benchfigures::prepareLaterStart(home.path());
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("ZANQ_HOME"), home.path());
    environment.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
    environment.insert(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"), QStringLiteral("--disable-gpu"));
    environment.remove(QStringLiteral("ZANQ_CONFIG"));
    process.setProcessEnvironment(environment);
    Sample sample;
    sample.milliseconds = benchfigures::timeToLine(process, program, arguments, "first frame painted",
                                                   [&] { sample.peakMiB = peakResidentMiB(process.processId()); });
    return sample;
}

// The times and peak memories of one program's runs.
struct Series
{
    std::vector<double> milliseconds, peakMiB;
    void add(const Sample &sample)
    {
        milliseconds.push_back(sample.milliseconds);
        peakMiB.push_back(sample.peakMiB);
    }
};

void compare(const char *heading, const Series &program, const Series &floor)
{
    std::printf("%s\n", heading);
    benchfigures::print("  start to first frame", program.milliseconds, floor.milliseconds, "ms");
    benchfigures::print("  peak memory at first frame", program.peakMiB, floor.peakMiB, "MiB");
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 7;
    const QDir build(QCoreApplication::applicationDirPath() + QStringLiteral("/.."));
    const QString program = build.absoluteFilePath(QStringLiteral("app/Zanq_p"));
    const QString floor = build.absoluteFilePath(QStringLiteral("bench/startup_floor"));
    const QString webEngineFloor = build.absoluteFilePath(QStringLiteral("bench/startup_floor_webengine"));
    const QString floorWithLibraries = build.absoluteFilePath(QStringLiteral("bench/startup_floor_libraries"));
    // The process channel is read through standard error for both.
    for (const bool laterStart : {true, false}) {
        Series programRuns, floorRuns, webEngineRuns, librariesRuns;
        for (int run = 0; run < runs; ++run) {
            const Sample p = startOnce(program, {}, laterStart);
            const Sample f = startOnce(floor, {}, false);
            const Sample w = startOnce(webEngineFloor, {}, false);
            // The split by libraries is told once, at the later start.
            const Sample l = laterStart ? startOnce(floorWithLibraries, {}, false) : Sample{0, 0};
            if (p.milliseconds < 0 || f.milliseconds < 0 || w.milliseconds < 0 || l.milliseconds < 0) {
                std::fprintf(stderr, "a process never painted its first frame\n");
                return 1;
            }
            programRuns.add(p);
            floorRuns.add(f);
            webEngineRuns.add(w);
            librariesRuns.add(l);
        }
        std::printf("%s\n", laterStart ? "a later start (sign-in screen):" : "a first start (guide and consent over the sign-in screen):");
        compare(" against the empty window:", programRuns, floorRuns);
        compare(" against the fair floor, the empty window in a program linked with Qt WebEngine:", programRuns, webEngineRuns);
        if (laterStart) {
            compare("the fair floor against the empty window (loading Qt WebEngine's libraries):", webEngineRuns, floorRuns);
            // How much of it is loading the program's libraries, and how much its own work.
            compare("the empty window with every shared library the program loads, against the fair floor:",
                    librariesRuns, webEngineRuns);
        }
    }
    return 0;
}
