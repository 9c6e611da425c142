#pragma once

// What the start benchmarks share: a container of a later start, and their figure line.
#include "platform/foundation/AppContainer.h"
#include "platform/foundation/UserDefaults.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QString>
#include <functional>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace benchfigures {

// A container of a later start: the first start wrote its installation marks, the first-launch
// guide was finished, and the person accepted the consent pop-up and the sensitive-data notice
// (declining either ends the program, so every later start follows both acceptances).
inline void prepareLaterStart(const QString &home)
{
    platform::AppContainer::setHome(home);
    platform::UserDefaults::resetStandard();
    platform::UserDefaults::standard()->setBool(true, QStringLiteral("isFirstInstall"));
    platform::UserDefaults::standard()->setBool(true, QStringLiteral("isLoginOut"));
    platform::UserDefaults::standard()->setBool(true, QStringLiteral("launched"));
    platform::UserDefaults::standard()->setBool(true, QStringLiteral("UserGuideAuthorizationTip"));
    platform::UserDefaults::standard()->setBool(true, QStringLiteral("JurisdictionNotice"));
    platform::UserDefaults::standard()->synchronize();
    platform::UserDefaults::resetStandard();
}

// Starts the program and reads its output until a line holds `mark`: the milliseconds from the
// start to that line, or -1 when it never came (what the program said then goes to standard
// error). `atMark` runs while the process still lives, for what is measured at that moment.
inline double timeToLine(QProcess &process, const QString &program, const QStringList &arguments, const QByteArray &mark,
                         const std::function<void()> &atMark = {})
{
    process.setProcessChannelMode(QProcess::MergedChannels);
    double milliseconds = -1;
    QElapsedTimer timer;
    timer.start();
    process.start(program, arguments);
    QByteArray seen;
    while (process.waitForReadyRead(30000)) {
        seen += process.readAll();
        if (seen.contains(mark)) {
            milliseconds = double(timer.nsecsElapsed()) / 1e6;
            if (atMark)
                atMark();
            break;
        }
    }
    if (milliseconds < 0)
        std::fprintf(stderr, "%s (%s) said:\n%s\n", qPrintable(program), qPrintable(process.errorString()), seen.right(3000).constData());
    process.kill();
    process.waitForFinished();
    return milliseconds;
}

// Minimum and median of the program's and the floor's runs, and their ratios.
inline void print(const char *name, std::vector<double> program, std::vector<double> floor, const char *unit = "ms")
{
    std::sort(program.begin(), program.end());
    std::sort(floor.begin(), floor.end());
    const double pMin = program.front(), pMed = program.at(program.size() / 2);
    const double fMin = floor.front(), fMed = floor.at(floor.size() / 2);
    std::printf("%-30s program min %8.1f %s median %8.1f %s | floor min %8.1f %s median %8.1f %s | ratio min %5.2f median %5.2f\n",
                name, pMin, unit, pMed, unit, fMin, unit, fMed, unit, pMin / fMin, pMed / fMed);
}

} // namespace benchfigures
