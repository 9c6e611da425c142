// The libFuzzer program of bench/fuzz: one binary for every target, chosen by $ZANQ_FUZZ_TARGET.
// The corpus replay test links this too and never calls it, so that what it needs is linked in
// every ordinary build.
#include "FuzzTargets.h"

#include "platform/foundation/Log.h"

#include <QApplication>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const FuzzTarget *g_target = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(*argc, *argv);
    QApplication::setApplicationName(QStringLiteral("Zanq_p"));
    const char *name = std::getenv("ZANQ_FUZZ_TARGET");
    for (const FuzzTarget &target : fuzzTargets()) {
        if (name && std::strcmp(name, target.name) == 0)
            g_target = &target;
    }
    if (!g_target) {
        std::fprintf(stderr, "ZANQ_FUZZ_TARGET names no target\n");
        std::exit(2);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    g_target->run(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    // The log's lines are freed by its writer thread: without waiting for it, every input would
    // look like a leak to the fuzzer's leak check, which then stops the world for each one.
    platform::Log::flush();
    return 0;
}
