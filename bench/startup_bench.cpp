// Start to first frame, and peak memory at that frame: the program (a first start in a fresh
// container, which shows the sign-in screen) against the floor (an empty Qt window with a CJK
// label), each started as a process of its own on the offscreen platform, alternating, several
// runs. The clock runs from starting the process to its line "first frame painted"; the memory
// is the process's peak resident size (VmHWM) read at that moment. Both a later start and a
// first start (which also draws the first-launch guide) are measured. A second floor, the same
// window linked to every shared library the program loads at start, splits the program's figure
// into the cost of loading those libraries (the web engine's above all) and its own work.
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

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 7;
    const QDir build(QCoreApplication::applicationDirPath() + QStringLiteral("/.."));
    const QString program = build.absoluteFilePath(QStringLiteral("app/Zanq_p"));
    const QString floor = build.absoluteFilePath(QStringLiteral("bench/startup_floor"));
    const QString floorWithLibraries = build.absoluteFilePath(QStringLiteral("bench/startup_floor_libraries"));
    // The process channel is read through standard error for both.
    for (const bool laterStart : {true, false}) {
        std::vector<double> programTime, floorTime, librariesTime, programMemory, floorMemory, librariesMemory;
        for (int run = 0; run < runs; ++run) {
            const Sample p = startOnce(program, {}, laterStart);
            const Sample f = startOnce(floor, {}, false);
            const Sample l = startOnce(floorWithLibraries, {}, false);
            if (p.milliseconds < 0 || f.milliseconds < 0 || l.milliseconds < 0) {
                std::fprintf(stderr, "a process never painted its first frame\n");
                return 1;
            }
            programTime.push_back(p.milliseconds);
            floorTime.push_back(f.milliseconds);
            librariesTime.push_back(l.milliseconds);
            programMemory.push_back(p.peakMiB);
            floorMemory.push_back(f.peakMiB);
            librariesMemory.push_back(l.peakMiB);
        }
        std::printf("%s\n", laterStart ? "a later start (sign-in screen):" : "a first start (guide and consent over the sign-in screen):");
        benchfigures::print("  start to first frame", programTime, floorTime, "ms");
        benchfigures::print("  peak memory at first frame", programMemory, floorMemory, "MiB");
        if (laterStart) {
            // How much of it is loading the program's libraries, and how much its own work.
            std::printf("the floor with the program's shared libraries loaded, as \"program\" above:\n");
            benchfigures::print("  start to first frame", librariesTime, floorTime, "ms");
            benchfigures::print("  peak memory at first frame", librariesMemory, floorMemory, "MiB");
            std::printf("the program against that floor:\n");
            benchfigures::print("  start to first frame", programTime, librariesTime, "ms");
            benchfigures::print("  peak memory at first frame", programMemory, librariesMemory, "MiB");
        }
    }
    return 0;
}
