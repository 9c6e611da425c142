/*
 * Checks which fields of the shared user-info object are written through to the standard user
 * defaults and which stay in memory, and what clearUserInfo resets. It also checks that the global
 * info's cookie record is saved to the keychain, not to defaults, and reloads after a restart.
 * Each test reaches the objects through sharedUserInfo() and sharedInstance(). After
 * testsupport::restart() it reads them again, so every value seen then must have come from
 * persistent storage.
 */
#include "app/session/HttpCookieParam.h"
#include "app/session/QXShareGlobalInfo.h"
#include "app/session/QXShareUserInfo.h"
#include "platform/foundation/Keychain.h"
#include "platform/foundation/UserDefaults.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace {

// The store the user-info setters write into; the tests read it directly to see exactly which keys
// a setter created or removed.
platform::UserDefaults *defaults() { return platform::UserDefaults::standard(); }

TEST(UtilsUserInfo, PersistedValuesLiveInUserDefaults)
{
    QXShareUserInfo *user = QXShareUserInfo::sharedUserInfo();
    user->setUser_id(QStringLiteral("u1"));
    user->setUserName(QStringLiteral("家长"));
    user->setUserSex(2);
    user->setIsLogin(true);
    // user_code is set like the other fields, yet after the restart it reads back null, so it
    // lives only in memory.
    user->setUser_code(QStringLiteral("memory only"));

    EXPECT_EQ(defaults()->objectForKey(QStringLiteral("user_id")).toString(), QStringLiteral("u1"));
    EXPECT_EQ(defaults()->integerForKey(QStringLiteral("userSex")), 2);
    // Setting userName must not create this key, even though the name itself survives the restart
    // below.
    EXPECT_FALSE(defaults()->contains(QStringLiteral("userNameForST")));

    // An empty id removes the key altogether rather than storing an empty text.
    user->setUser_id(QString());
    EXPECT_FALSE(defaults()->contains(QStringLiteral("user_id")));

    // restart rebuilds the singletons, so anything read through `again` comes only from what was
    // persisted.
    testsupport::restart();
    QXShareUserInfo *again = QXShareUserInfo::sharedUserInfo();
    EXPECT_EQ(again->userName(), QStringLiteral("家长"));
    EXPECT_TRUE(again->user_code().isNull());
}

TEST(UtilsUserInfo, ClearKeepsTheLoginFlag)
{
    QXShareUserInfo *user = QXShareUserInfo::sharedUserInfo();
    user->setUserName(QStringLiteral("a"));
    user->setUserSex(1);
    user->setTheLastTime(QStringLiteral("t"));
    user->setIsLogin(true);
    user->setIsMobile(true);
    // Profile fields go back to their empty state (the number to 0, the texts to null) while both
    // login flags keep their values.
    user->clearUserInfo();
    EXPECT_EQ(user->userSex(), 0);
    EXPECT_TRUE(user->userName().isNull());
    EXPECT_TRUE(user->theLastTime().isNull());
    EXPECT_TRUE(user->isLogin());
    EXPECT_TRUE(user->isMobile());
}

TEST(UtilsUserInfo, CookieTextsAreKeychainItemsThatSurviveARestart)
{
    QXShareGlobalInfo *info = QXShareGlobalInfo::sharedInstance();
    HttpCookieParam *record = info->httpCookieParam();
    ASSERT_NE(record, nullptr);
    // A fresh record starts with null texts and the account-type flag false, before anything is
    // saved.
    EXPECT_TRUE(record->ssoCookie().isNull());
    EXPECT_FALSE(info->isOtherAccountType());

    record->setSsoCookie(QStringLiteral("secret-sso"));
    record->setSessionIdCookieName(QStringLiteral("JSESSIONID"));
    // An empty client id is saved here, and after the restart it must read back as null.
    record->setCkClientId(QString());
    // The keychain is written by this explicit save; the checks after it look at what it produced.
    info->saveHttpCookieParam();

    // None of the cookie keys may appear in user defaults; they belong in the keychain.
    for (const char *key : {"SSO_COOKIE", "_SESSIONID_COOKIE_NAME", "ck_ClientId"})
        EXPECT_FALSE(defaults()->contains(QString::fromLatin1(key))) << key;

    testsupport::restart();
    HttpCookieParam *loaded = QXShareGlobalInfo::sharedInstance()->httpCookieParam();
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->ssoCookie(), QStringLiteral("secret-sso"));
    EXPECT_EQ(loaded->sessionIdCookieName(), QStringLiteral("JSESSIONID"));
    // The empty text saved before the restart comes back null, not empty.
    EXPECT_TRUE(loaded->ckClientId().isNull());

    // Saving a null SSO cookie deletes its keychain item under kKeychainService, so password()
    // then yields nothing.
    loaded->setSsoCookie(QString());
    QXShareGlobalInfo::sharedInstance()->saveHttpCookieParam();
    EXPECT_FALSE(platform::Keychain::password(QXShareGlobalInfo::kKeychainService, QStringLiteral("SSO_COOKIE")));
}

} // namespace
