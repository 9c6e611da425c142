#include "FuzzTargets.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

class CorpusReplay : public ::testing::TestWithParam<FuzzTarget>
{
};

// Every seed (and every input a fuzzer once found) runs through its decoder without a crash; the
// sanitizer build turns memory faults and undefined behaviour on these inputs into failures.
TEST_P(CorpusReplay, EverySeedIsDecodedWithoutFault)
{
    const QDir corpus(QStringLiteral(ZANQ_FUZZ_CORPUS_DIR "/%1/corpus").arg(QLatin1String(GetParam().name)));
    const QStringList seeds = corpus.entryList(QDir::Files, QDir::Name);
    ASSERT_FALSE(seeds.isEmpty()) << corpus.path().toStdString();
    for (const QString &seed : seeds) {
        QFile file(corpus.filePath(seed));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << seed.toStdString();
        SCOPED_TRACE(seed.toStdString());
        GetParam().run(file.readAll());
    }
}

INSTANTIATE_TEST_SUITE_P(Targets, CorpusReplay, ::testing::ValuesIn(fuzzTargets().begin(), fuzzTargets().end()),
                         [](const auto &target) { return std::string(target.param.name); });

} // namespace
