/*
 * Checks LoginModel's stored session state. Each text and flag setting goes to the standard user
 * defaults under its own key, the password and login token go to the keychain, and values survive
 * a restart. isLogin changes are delivered to observers, and logout clears things in a set order.
 * Also checks RecordMapper's mapping from a dictionary to a record, and LoginCookieCopy's keychain
 * copy of the portal cookies. The tests use the singletons directly and expect an empty store at
 * start, as the first test checks.
 */
#include "app/session/LoginModel.h"
#include "platform/foundation/Keychain.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/kits/records/RecordMapper.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace {

// Shortcuts to the two singletons the tests read.
LoginModel *model() { return LoginModel::sharedInstance(); }
platform::UserDefaults *defaults() { return platform::UserDefaults::standard(); }

TEST(LoginModel, FreshInstallationReadsEmpty)
{
    EXPECT_FALSE(model()->isLogin());
    EXPECT_TRUE(model()->login_token().isNull());
    EXPECT_TRUE(model()->school().isNull());
    EXPECT_FALSE(model()->isLoginOut());
    EXPECT_EQ(model()->userModel(), nullptr);
}

TEST(LoginModel, StoredTextsUseTheirKeysAndNilRemoves)
{
    // Each case is a setter/getter pair as member pointers, plus the defaults key the setter must
    // write.
    struct Case { void (LoginModel::*set)(const QString &); QString (LoginModel::*get)() const; const char *key; };
    const Case cases[] = {
        {&LoginModel::setSiteCode, &LoginModel::siteCode, "siteCodeForST"},
        {&LoginModel::setUserName, &LoginModel::userName, "userNameForST"},
        {&LoginModel::setProvinces, &LoginModel::provinces, "provincesForST"},
        {&LoginModel::setCity, &LoginModel::city, "cityForST"},
        {&LoginModel::setSchool, &LoginModel::school, "schoolForST"},
        {&LoginModel::setLocalUrl, &LoginModel::localUrl, "localUrlForST"},
        {&LoginModel::setLocalUrlKp, &LoginModel::localUrlKp, "localUrlKpForST"},
        {&LoginModel::setLocalRegid, &LoginModel::localRegid, "localRegid"},
        {&LoginModel::setC_id, &LoginModel::c_id, "cid"},
        {&LoginModel::setTerminalCDN, &LoginModel::terminalCDN, "terminalCdn"},
        {&LoginModel::setCzCDN, &LoginModel::czCDN, "czCdn"},
        {&LoginModel::setBaseCDN, &LoginModel::baseCDN, "baseCdn"},
        {&LoginModel::setRegisterCDN, &LoginModel::registerCDN, "registerCdn"},
        {&LoginModel::setZzczCDN, &LoginModel::zzczCDN, "zzczCdn"},
        {&LoginModel::setKpCDN, &LoginModel::kpCDN, "kpCdn"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key);
        (model()->*c.set)(QStringLiteral("值"));
        EXPECT_EQ((model()->*c.get)(), QStringLiteral("值"));
        EXPECT_EQ(defaults()->objectForKey(QLatin1String(c.key)).toString(), QStringLiteral("值"));
        (model()->*c.set)(QString());
        EXPECT_FALSE(defaults()->contains(QLatin1String(c.key)));
        EXPECT_TRUE((model()->*c.get)().isNull());
    }
}

TEST(LoginModel, StoredFlagsUseTheirKeys)
{
    struct Case { void (LoginModel::*set)(bool); bool (LoginModel::*get)() const; const char *key; };
    const Case cases[] = {
        {&LoginModel::setIsLogin, &LoginModel::isLogin, "isLoginForST"},
        {&LoginModel::setIsLocal, &LoginModel::isLocal, "isLocalForST"},
        {&LoginModel::setIsHiddenWechatLogin, &LoginModel::isHiddenWechatLogin, "isHiddenWechatLogin"},
        {&LoginModel::setIsFirstInstall, &LoginModel::isFirstInstall, "isFirstInstall"},
        {&LoginModel::setIsNotBeforeVersion, &LoginModel::isNotBeforeVersion, "isNotBeforeVersion"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key);
        // Each flag reads false on an empty store.
        EXPECT_FALSE((model()->*c.get)());
        (model()->*c.set)(true);
        EXPECT_TRUE((model()->*c.get)());
        EXPECT_TRUE(defaults()->boolForKey(QLatin1String(c.key)));
        (model()->*c.set)(false);
        EXPECT_FALSE((model()->*c.get)());
        EXPECT_TRUE(defaults()->contains(QLatin1String(c.key)));
        EXPECT_FALSE(defaults()->boolForKey(QLatin1String(c.key)));
    }
}

TEST(LoginModel, SecretsLiveInTheKeychainNotInDefaults)
{
    model()->setPassword(QStringLiteral("s3cret"));
    model()->setLogin_token(QStringLiteral("tok-1"));
    EXPECT_EQ(model()->password(), QStringLiteral("s3cret"));
    EXPECT_EQ(model()->login_token(), QStringLiteral("tok-1"));
    EXPECT_FALSE(defaults()->contains(QStringLiteral("passwordForST")));
    EXPECT_FALSE(defaults()->contains(QStringLiteral("loginTokenForST")));
    // Every defaults value is scanned, so the password copied under any key would be caught.
    const QVariantMap all = defaults()->dictionaryRepresentation();
    for (auto it = all.cbegin(); it != all.cend(); ++it)
        EXPECT_FALSE(it.value().toString().contains(QStringLiteral("s3cret")));

    // Empty text stays empty text; nil removes.
    model()->setPassword(QString(""));
    EXPECT_FALSE(model()->password().isNull());
    EXPECT_TRUE(model()->password().isEmpty());
    model()->setLogin_token(QString());
    EXPECT_TRUE(model()->login_token().isNull());
}

TEST(LoginModel, StateSurvivesARestart)
{
    model()->setIsLogin(true);
    model()->setLogin_token(QStringLiteral("tok"));
    model()->setSchool(QStringLiteral("长沙一中"));
    model()->setIsLocal(true);
    // The user record is set only in memory.
    model()->setUserModel(std::make_shared<UserModel>());
    // After restart, values from the defaults and the keychain come back; the user record does
    // not.
    testsupport::restart();
    EXPECT_TRUE(model()->isLogin());
    EXPECT_EQ(model()->login_token(), QStringLiteral("tok"));
    EXPECT_EQ(model()->school(), QStringLiteral("长沙一中"));
    EXPECT_TRUE(model()->isLocal());
    EXPECT_EQ(model()->userModel(), nullptr) << "records live in memory only";
}

// isLoginOut answers whether the key exists, not its value, so setting false makes it true.
TEST(LoginModel, IsLoginOutAnswersPresenceOfTheKey)
{
    EXPECT_FALSE(model()->isLoginOut());
    model()->setIsLoginOut(false);
    EXPECT_TRUE(model()->isLoginOut());
    EXPECT_TRUE(defaults()->contains(QStringLiteral("isLoginOut"))) << "written under its own key";
    EXPECT_FALSE(defaults()->boolForKey(QStringLiteral("isLoginOut")));

    // Read from the store under the same key, whoever wrote it, and flushed with the write.
    defaults()->removeObjectForKey(QStringLiteral("isLoginOut"));
    EXPECT_FALSE(model()->isLoginOut());
    defaults()->setBool(false, QStringLiteral("isLoginOut"));
    EXPECT_TRUE(model()->isLoginOut());
    defaults()->removeObjectForKey(QStringLiteral("isLoginOut"));
    model()->setIsLoginOut(true);
    // A separate UserDefaults opened on the same file already sees the key, so the write reached
    // disk at once.
    EXPECT_TRUE(platform::UserDefaults(defaults()->filePath()).contains(QStringLiteral("isLoginOut")));
    testsupport::restart();
    EXPECT_TRUE(model()->isLoginOut());
}

TEST(LoginModel, EverySetOfIsLoginIsObservedAfterTheCurrentValue)
{
    QObject context;
    QList<bool> seen;
    // The observer gets the current value (false) first, then one call for every set, even a set
    // to the same value.
    platform::observe(model(), QStringLiteral("isLogin"), &context,
                      [&](const QVariant &value) { seen << value.toBool(); });
    model()->setIsLogin(true);
    model()->setIsLogin(true);
    model()->setIsLogin(false);
    EXPECT_EQ(seen, (QList<bool>{false, true, true, false}));
}

TEST(LoginModel, LogoutClearsFlagFirstThenNameAndPasswordButKeepsToken)
{
    model()->setIsLogin(true);
    model()->setUserName(QStringLiteral("parent"));
    model()->setPassword(QStringLiteral("pw"));
    model()->setLogin_token(QStringLiteral("tok"));
    QObject context;
    QString nameWhenFlagCleared;
    // Records the user name at the moment isLogin turns false.
    platform::observe(model(), QStringLiteral("isLogin"), &context, [&](const QVariant &value) {
        if (!value.toBool())
            nameWhenFlagCleared = model()->userName();
    });
    model()->logout();
    EXPECT_FALSE(model()->isLogin());
    // The name is still "parent" when the flag clears, so logout clears the flag before the name.
    EXPECT_EQ(nameWhenFlagCleared, QStringLiteral("parent"));
    // Name and password become empty text rather than null; the login token is left as it was.
    EXPECT_EQ(model()->userName(), QString(""));
    EXPECT_EQ(model()->password(), QString(""));
    EXPECT_EQ(model()->login_token(), QStringLiteral("tok"));
}

TEST(RecordMapper, FillsKeyForKeyAndIgnoresTheRest)
{
    // The number 1234 becomes the text "1234" and the text "5" becomes the integer 5. "unknown" is
    // ignored, the explicit null leaves email null, and the absent mobile stays null.
    const QVariantMap user{{"user_id", 1234}, {"user_name", "王芳"}, {"user_type", "5"},
                           {"unknown", "x"}, {"email", QVariant::fromValue(nullptr)}};
    const auto record = platform::RecordMapper::map<UserModel>(user);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->user_id, QStringLiteral("1234"));
    EXPECT_EQ(record->user_name, QStringLiteral("王芳"));
    EXPECT_EQ(record->user_type, 5);
    EXPECT_TRUE(record->email.isNull());
    EXPECT_TRUE(record->mobile.isNull());

    // Input that is not a map gives nullptr.
    EXPECT_EQ(platform::RecordMapper::map<SiteModel>(QVariant()), nullptr);
    EXPECT_EQ(platform::RecordMapper::map<SsoModel>(QVariantList{1, 2}), nullptr);
}

} // namespace

#include "app/session/LoginCookieCopy.h"
#include "platform/net/CookieStore.h"

namespace {

TEST(LoginCookieCopy, KeepsOnlyPortalCookiesInTheKeychain)
{
    // Three cookies on one domain; only za and tza are expected to survive the copy.
    QNetworkCookie za("za", "secret-za"), tza("tza", "secret-tza"), other("other", "x");
    for (QNetworkCookie *cookie : {&za, &tza, &other}) {
        cookie->setDomain(QStringLiteral("portal.example"));
        cookie->setPath(QStringLiteral("/"));
        cookie->setExpirationDate(QDateTime::currentDateTimeUtc().addDays(7));
        platform::CookieStore::shared()->setCookie(*cookie);
    }
    // The copy is read back as one property map per cookie.
    LoginCookieCopy::saveFromSharedStore();
    const QVariantList saved = LoginCookieCopy::saved();
    ASSERT_EQ(saved.size(), 2);
    QStringList names;
    for (const QVariant &entry : saved) {
        names << entry.toMap().value("Name").toString();
        // Each saved map must rebuild into a cookie that still has an expiry.
        const auto rebuilt = platform::CookieStore::cookieWithProperties(entry.toMap());
        ASSERT_TRUE(rebuilt.has_value());
        EXPECT_TRUE(rebuilt->expirationDate().isValid()) << "the expiry survives the copy";
    }
    EXPECT_EQ(names, (QStringList{"za", "tza"}));
    const QVariantMap all = platform::UserDefaults::standard()->dictionaryRepresentation();
    // The copy is not kept in user defaults, neither under "kovaCookies" nor as a value holding
    // the secret.
    EXPECT_FALSE(all.contains(QStringLiteral("kovaCookies")));
    for (auto it = all.cbegin(); it != all.cend(); ++it)
        EXPECT_FALSE(platform::variantToJson(it.value()).contains("secret-za"));

    // After remove, exists() is false and saved() is empty.
    LoginCookieCopy::remove();
    EXPECT_FALSE(LoginCookieCopy::exists());
    EXPECT_TRUE(LoginCookieCopy::saved().isEmpty());
}

TEST(LoginCookieCopy, UnreadableCopyIsIgnored)
{
    // Keychain text that isn't JSON makes saved() return empty.
    platform::Keychain::setPassword(LoginModel::secretService(), QStringLiteral("kovaCookies"), "{not json");
    EXPECT_TRUE(LoginCookieCopy::saved().isEmpty());
}

} // namespace
