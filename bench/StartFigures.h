#pragma once

// What the start benchmarks share: a container of a later start, and their figure line.
#include "platform/foundation/AppContainer.h"
#include "platform/foundation/UserDefaults.h"

#include <QString>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace benchfigures {

// A container of a later start: the first-launch guide was finished before.
inline void prepareLaterStart(const QString &home)
{
    platform::AppContainer::setHome(home);
    platform::UserDefaults::resetStandard();
    platform::UserDefaults::standard()->setBool(true, QStringLiteral("launched"));
    platform::UserDefaults::standard()->synchronize();
    platform::UserDefaults::resetStandard();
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
