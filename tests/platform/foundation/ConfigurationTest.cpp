/*
 * These tests cover the Configuration singleton. Its values come from registered defaults, from a
 * JSON file named by ZANQ_CONFIG (read on reload), and from overrides set by setOverrides or
 * setValue, with file and overrides beating defaults. The fixture writes the file under the test
 * home and reloads. TearDown unsets the variable and reloads, so later cases start without a file.
 * PipeFeed serves text through a pipe from a writer thread, so reading can be checked on input
 * that has no size and only ends when the writer closes.
 */
#include "platform/foundation/Configuration.h"
#include "platform/foundation/Log.h"
#include "support/CraftedFiles.h"
#include "support/TestEnvironment.h"
#include "LogCapture.h"

#include <QFile>
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <optional>
#include <pthread.h>
#include <thread>
#include <unistd.h>

using platform::Configuration;

namespace {

// A pipe that carries `content` and then ends, as a shell's "<(...)" hands one over: the path
// names its read end.
class PipeFeed
{
public:
    // If pipe fails, m_read stays -1 and no thread starts, so the destructor has nothing to close
    // or join.
    explicit PipeFeed(QByteArray content)
    {
        int ends[2];
        if (::pipe(ends) != 0)
            return;
        m_read = ends[0];
        // The thread owns the write end and the text. A write blocks while the pipe is full, so
        // the writer needs its own thread, or a text longer than the pipe's capacity would block
        // the test before anything reads it.
        m_writer = std::thread([fd = ends[1], content = std::move(content)] {
            // A reader that stops early makes the write fail rather than end the program.
            sigset_t pipeSignal;
            sigemptyset(&pipeSignal);
            sigaddset(&pipeSignal, SIGPIPE);
            pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
            // Advances by the bytes each write actually took, since writes to a pipe may be
            // partial. A failed write, such as after the reader closed, ends the loop.
            for (qsizetype written = 0, n = 0; written < content.size(); written += n) {
                n = ::write(fd, content.constData() + written, size_t(content.size() - written));
                if (n <= 0)
                    break;
            }
            ::close(fd);
        });
    }
    ~PipeFeed()
    {
        if (m_read >= 0)
            ::close(m_read); // before the join: a writer still writing then fails
        if (m_writer.joinable())
            m_writer.join();
    }
    // On Linux, opening this path gives a fresh descriptor for the read end held by this process.
    QString path() const { return QStringLiteral("/proc/self/fd/%1").arg(m_read); }

private:
    int m_read = -1;
    std::thread m_writer;
};

class ConfigurationFile : public ::testing::Test
{
protected:
    void TearDown() override
    {
        qunsetenv("ZANQ_CONFIG");
        // Reloading after the unset brings back the no-file state, so a file from this case does
        // not leak into the next.
        Configuration::instance().reload();
    }

    void load(const QByteArray &content)
    {
        const QString path = configPath();
        QFile file(path);
        // An ASSERT failing here returns from load only, and the test then goes on without a
        // reload.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        loadFrom(path);
    }
    static void loadFrom(const QString &path)
    {
        // encodeName gives the bytes the file system expects for the path.
        qputenv("ZANQ_CONFIG", QFile::encodeName(path));
        Configuration::instance().reload();
    }
    static QString configPath() { return testsupport::currentHome() + QStringLiteral("/config.json"); }
};

TEST_F(ConfigurationFile, DefaultsApplyWithoutAFile)
{
    Configuration &config = Configuration::instance();
    config.registerDefaults({{"testAddress", "https://default.example"}});
    EXPECT_EQ(config.screenSize(), QSizeF(375, 812));
    EXPECT_EQ(config.screenScale(), 3);
    EXPECT_EQ(config.systemVersion(), QStringLiteral("16.0"));
    EXPECT_EQ(config.systemMajorVersion(), 16);
    EXPECT_EQ(config.buildNumber(), QStringLiteral("1"));
    EXPECT_EQ(config.appVersion(), QStringLiteral("1.0.0"));
    EXPECT_EQ(config.string("testAddress"), QStringLiteral("https://default.example"));
    // A key that no source defines yields an invalid QVariant, not an empty string.
    EXPECT_FALSE(config.value("unknown").isValid());
}

TEST_F(ConfigurationFile, TheFileOverridesDefaultsAndPlatformKeys)
{
    Configuration &config = Configuration::instance();
    config.registerDefaults({{"testAddress", "https://default.example"}, {"kept", "yes"}});
    // buildNumber is a JSON number here but is read back as the string "12".
    load(R"({"testAddress": "http://127.0.0.1:9", "screen": {"width": 414, "height": 896},
             "systemVersion": "15.4", "buildNumber": 12})");
    EXPECT_EQ(config.string("testAddress"), QStringLiteral("http://127.0.0.1:9"));
    EXPECT_EQ(config.string("kept"), QStringLiteral("yes"));
    EXPECT_EQ(config.screenSize(), QSizeF(414, 896));
    EXPECT_EQ(config.screenScale(), 3) << "a field the file leaves out keeps its default";
    // Derived from the leading part of "15.4".
    EXPECT_EQ(config.systemMajorVersion(), 15);
    EXPECT_EQ(config.buildNumber(), QStringLiteral("12"));

    // Defaults registered after the file is loaded do not replace what the file set.
    config.registerDefaults({{"testAddress", "https://later.example"}});
    EXPECT_EQ(config.string("testAddress"), QStringLiteral("http://127.0.0.1:9")) << "overrides always win";
}

// The reply limit follows every way the settings change; a limit that is not a positive number
// gives the default.
TEST_F(ConfigurationFile, TheReplyLimitFollowsEveryChange)
{
    // 8 × 1024 × 1024 = 8,388,608 bytes.
    constexpr qint64 kDefault = 8 * 1024 * 1024;
    Configuration &config = Configuration::instance();
    EXPECT_EQ(config.maximumReplyBytes(), kDefault);
    load(R"({"maximumReplyBytes": 4096})");
    EXPECT_EQ(config.maximumReplyBytes(), 4096);
    config.setValue("maximumReplyBytes", 2048);
    EXPECT_EQ(config.maximumReplyBytes(), 2048);
    // Zero, a negative number and a non-numeric string each fall back to the 8 MiB default.
    for (const QVariant &unusable : {QVariant(0), QVariant(-5), QVariant("many")}) {
        config.setValue("maximumReplyBytes", unusable);
        EXPECT_EQ(config.maximumReplyBytes(), kDefault);
    }
    // Clearing the overrides also drops the values set by setValue, which is why the new default
    // of 1000 shows next.
    config.setOverrides({});
    config.registerDefaults({{"maximumReplyBytes", 1000}});
    EXPECT_EQ(config.maximumReplyBytes(), 1000);
    // A numeric string override is accepted and read as 3000.
    config.setOverrides({{"maximumReplyBytes", "3000"}});
    EXPECT_EQ(config.maximumReplyBytes(), 3000);
    // Setting an invalid value removes the override, so the default of 1000 shows again.
    config.setValue("maximumReplyBytes", QVariant());
    EXPECT_EQ(config.maximumReplyBytes(), 1000);
    // Leaves the registered default as an invalid value rather than 1000, since the singleton
    // outlives this case.
    config.registerDefaults({{"maximumReplyBytes", QVariant()}});
}

TEST_F(ConfigurationFile, AnUnusableFileIsReportedAndIgnored)
{
    // One text is broken syntax and the other is valid JSON whose top level is an array rather
    // than an object.
    for (const QByteArray &content : {QByteArray("{ broken"), QByteArray("[1]")}) {
        QStringList lines;
        // The sink gathers log lines during the load only, and exactly one report line is
        // expected.
        const int sink = platform::Log::addSink([&](const QString &line) { lines << line; });
        load(content);
        platform::Log::removeSink(sink);
        EXPECT_EQ(lines.size(), 1) << content.toStdString();
        EXPECT_EQ(Configuration::instance().systemVersion(), QStringLiteral("16.0"));
    }
}

TEST_F(ConfigurationFile, APipeIsReadToItsEnd)
{
    PipeFeed pipe(R"({"systemVersion": "15.4"})");
    loadFrom(pipe.path());
    EXPECT_EQ(Configuration::instance().systemVersion(), QStringLiteral("15.4"));
}

// A configuration is a few hundred bytes: what goes past the bound is not read further, named
// in the log, and the defaults apply. A device that never ends is among them.
TEST_F(ConfigurationFile, WhatGoesPastTheBoundIsRefusedAndTheDefaultsApply)
{
    // The bound beyond which the configuration is not read.
    constexpr qint64 kBound = Configuration::kMaximumFileBytes;
    QByteArray overlong = R"({"systemVersion": "9.9", "pad": ")";
    // The x count is kBound + 1 minus the prefix length minus 2, and the closing two bytes add
    // those 2 back. The total is kBound + 1, and the text is still valid JSON.
    overlong += QByteArray(kBound + 1 - overlong.size() - 2, 'x') + "\"}";
    ASSERT_EQ(overlong.size(), kBound + 1);
    // Checked in this order and stopped at the first failure: read without a bound, the last one
    // would take memory until none is left.
    std::optional<PipeFeed> pipe;
    // Each entry names its case and returns the path to load, planting the file or starting the
    // pipe on the way.
    const QList<std::pair<const char *, std::function<QString()>>> cases = {
        {"a file one byte over the bound", [] {
             testsupport::plantCrafted(testsupport::CraftedFile::TooLarge, configPath(), kBound, R"({"systemVersion": "9.9"})");
             return configPath();
         }},
        {"a pipe carrying a JSON object one byte over the bound", [&] {
             // emplace first destroys any earlier PipeFeed, which closes its read end and joins
             // its writer.
             pipe.emplace(overlong);
             return pipe->path();
         }},
        {"a link to /dev/zero", [] {
             testsupport::plantCrafted(testsupport::CraftedFile::LinkToDevZero, configPath(), kBound);
             return configPath();
         }},
    };
    for (const auto &[name, make] : cases) {
        SCOPED_TRACE(name);
        // Removes whatever an earlier case planted at the path, so each case starts from nothing
        // there.
        QFile::remove(configPath());
        const QString path = make();
        LogCapture log;
        loadFrom(path);
        ASSERT_EQ(log.lines.size(), 1) << log.text().toStdString();
        // The single report must state the bound in bytes.
        ASSERT_TRUE(log.lines.first().contains(QStringLiteral("larger than %1 bytes").arg(kBound))) << log.text().toStdString();
        EXPECT_EQ(Configuration::instance().systemVersion(), QStringLiteral("16.0"));
    }
}

} // namespace
