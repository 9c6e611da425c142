#include "platform/foundation/Configuration.h"
#include "platform/foundation/Log.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <gtest/gtest.h>

using platform::Configuration;

namespace {

class ConfigurationFile : public ::testing::Test
{
protected:
    void TearDown() override
    {
        qunsetenv("ZANQ_CONFIG");
        Configuration::instance().reload();
    }

    void load(const QByteArray &content)
    {
        const QString path = testsupport::currentHome() + QStringLiteral("/config.json");
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        qputenv("ZANQ_CONFIG", QFile::encodeName(path));
        Configuration::instance().reload();
    }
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
    EXPECT_FALSE(config.value("unknown").isValid());
}

TEST_F(ConfigurationFile, TheFileOverridesDefaultsAndPlatformKeys)
{
    Configuration &config = Configuration::instance();
    config.registerDefaults({{"testAddress", "https://default.example"}, {"kept", "yes"}});
    load(R"({"testAddress": "http://127.0.0.1:9", "screen": {"width": 414, "height": 896},
             "systemVersion": "15.4", "buildNumber": 12})");
    EXPECT_EQ(config.string("testAddress"), QStringLiteral("http://127.0.0.1:9"));
    EXPECT_EQ(config.string("kept"), QStringLiteral("yes"));
    EXPECT_EQ(config.screenSize(), QSizeF(414, 896));
    EXPECT_EQ(config.screenScale(), 3) << "a field the file leaves out keeps its default";
    EXPECT_EQ(config.systemMajorVersion(), 15);
    EXPECT_EQ(config.buildNumber(), QStringLiteral("12"));

    config.registerDefaults({{"testAddress", "https://later.example"}});
    EXPECT_EQ(config.string("testAddress"), QStringLiteral("http://127.0.0.1:9")) << "overrides always win";
}

// The reply limit follows every way the settings change; a limit that is not a positive number
// gives the default.
TEST_F(ConfigurationFile, TheReplyLimitFollowsEveryChange)
{
    constexpr qint64 kDefault = 8 * 1024 * 1024;
    Configuration &config = Configuration::instance();
    EXPECT_EQ(config.maximumReplyBytes(), kDefault);
    load(R"({"maximumReplyBytes": 4096})");
    EXPECT_EQ(config.maximumReplyBytes(), 4096);
    config.setValue("maximumReplyBytes", 2048);
    EXPECT_EQ(config.maximumReplyBytes(), 2048);
    for (const QVariant &unusable : {QVariant(0), QVariant(-5), QVariant("many")}) {
        config.setValue("maximumReplyBytes", unusable);
        EXPECT_EQ(config.maximumReplyBytes(), kDefault);
    }
    config.setOverrides({});
    config.registerDefaults({{"maximumReplyBytes", 1000}});
    EXPECT_EQ(config.maximumReplyBytes(), 1000);
    config.setOverrides({{"maximumReplyBytes", "3000"}});
    EXPECT_EQ(config.maximumReplyBytes(), 3000);
    config.setValue("maximumReplyBytes", QVariant());
    EXPECT_EQ(config.maximumReplyBytes(), 1000);
    config.registerDefaults({{"maximumReplyBytes", QVariant()}});
}

TEST_F(ConfigurationFile, AnUnusableFileIsReportedAndIgnored)
{
    for (const QByteArray &content : {QByteArray("{ broken"), QByteArray("[1]")}) {
        QStringList lines;
        const int sink = platform::Log::addSink([&](const QString &line) { lines << line; });
        load(content);
        platform::Log::removeSink(sink);
        EXPECT_EQ(lines.size(), 1) << content.toStdString();
        EXPECT_EQ(Configuration::instance().systemVersion(), QStringLiteral("16.0"));
    }
}

} // namespace
