#include "platform/foundation/AppContainer.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Keychain.h"
#include "platform/foundation/MainQueue.h"

#include <QFileInfo>
#include "FileModes.h"

#include <gtest/gtest.h>

using platform::Keychain;

namespace {

const QString kService = QStringLiteral("zanq.test.service");

class KeychainBackends : public ::testing::TestWithParam<Keychain::Backend>
{
protected:
    void SetUp() override
    {
        if (GetParam() == Keychain::Backend::SecretService && !Keychain::isSecretServiceAvailable())
            GTEST_SKIP() << "no Secret Service on this session bus (scripts/test starts one)";
        Keychain::setBackend(GetParam());
    }
    void TearDown() override
    {
        for (const auto &[service, account] : m_used)
            Keychain::remove(service, account);
    }

    // Every item a case touches is removed afterwards: the Secret Service outlives the case.
    std::pair<QString, QString> item(const QString &service, const QString &account)
    {
        m_used.append({service, account});
        return {service, account};
    }

private:
    QList<std::pair<QString, QString>> m_used;
};

TEST_P(KeychainBackends, StoresReadsOverwritesAndRemovesItems)
{
    const QList<QByteArray> secrets = {QByteArray("token-1"), QByteArray(""), QByteArray("\x00\xff\n中", 6)};
    const auto [service, account] = item(kService, QStringLiteral("account"));
    for (const QByteArray &secret : secrets) {
        SCOPED_TRACE(secret.toHex().toStdString());
        ASSERT_TRUE(Keychain::setPassword(service, account, secret));
        EXPECT_EQ(Keychain::password(service, account), std::optional<QByteArray>(secret));
        Keychain::clearCache();
        EXPECT_EQ(Keychain::password(service, account), std::optional<QByteArray>(secret)) << "read from the store";
    }
    EXPECT_TRUE(Keychain::remove(service, account));
    EXPECT_EQ(Keychain::password(service, account), std::nullopt);
    Keychain::clearCache();
    EXPECT_EQ(Keychain::password(service, account), std::nullopt);
    EXPECT_TRUE(Keychain::remove(service, account)) << "removing a missing item leaves it missing";
}

TEST_P(KeychainBackends, ServiceAndAccountPairsAreDistinct)
{
    const auto a = item(QStringLiteral("zanq.test/a"), QStringLiteral("b"));
    const auto b = item(QStringLiteral("zanq.test"), QStringLiteral("a/b"));
    ASSERT_TRUE(Keychain::setPassword(a.first, a.second, "first"));
    ASSERT_TRUE(Keychain::setPassword(b.first, b.second, "second"));
    Keychain::clearCache();
    EXPECT_EQ(Keychain::password(a.first, a.second), std::optional<QByteArray>("first"));
    EXPECT_EQ(Keychain::password(b.first, b.second), std::optional<QByteArray>("second"));
    EXPECT_EQ(Keychain::password(kService, QStringLiteral("never-set")), std::nullopt);
}

TEST_P(KeychainBackends, QueuedWorkDoesNotRunInsideACall)
{
    const auto [service, account] = item(kService, QStringLiteral("queued"));
    bool ran = false;
    platform::MainQueue::async([&] { ran = true; });
    Keychain::setPassword(service, account, "x");
    Keychain::clearCache();
    Keychain::password(service, account);
    EXPECT_FALSE(ran);
    platform::Clock::advance(0);
    EXPECT_TRUE(ran);
}

INSTANTIATE_TEST_SUITE_P(, KeychainBackends,
                         ::testing::Values(Keychain::Backend::File, Keychain::Backend::SecretService),
                         [](const auto &info) {
                             return info.param == Keychain::Backend::File ? "File" : "SecretService";
                         });

TEST(KeychainFile, ItemsFileIsOwnerOnly)
{
    ASSERT_TRUE(Keychain::setPassword(kService, QStringLiteral("a"), "s"));
    const QFileInfo file(platform::AppContainer::filePath(QStringLiteral("Library/Keychain/items.json")));
    ASSERT_TRUE(file.exists());
    EXPECT_EQ(fileMode(file.filePath()), 0600);
    EXPECT_EQ(fileMode(file.path()), 0700);
}

} // namespace
