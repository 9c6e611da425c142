/*
 * Tests the shared CookieStore against a local HTTP server and its own file. Cookies set by
 * replies are stored and sent back, and the store file is rewritten only when a lasting cookie
 * changes. Persistent cookies survive a reset of the shared store while session cookies do not,
 * and cookies convert to and from property maps. All tests use the one store from
 * CookieStore::shared(). resetShared() drops it, so the next shared() reads the file again, which
 * stands for a restart.
 */
#include "platform/net/CookieStore.h"
#include "platform/net/HttpClient.h"
#include "support/TestHttpServer.h"

#include <QDateTime>
#include <QFile>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <sys/stat.h>

using platform::CookieStore;
using platform::HttpClient;
using platform::HttpError;
using platform::HttpResponse;
using testsupport::CannedReply;
using testsupport::TestHttpServer;

namespace {

// Cookie names in store order, for comparing with expected lists.
QStringList names(const QList<QNetworkCookie> &cookies)
{
    QStringList list;
    for (const QNetworkCookie &cookie : cookies)
        list << QString::fromUtf8(cookie.name());
    return list;
}

// Blocks until a GET completes and ignores its error. An ASSERT inside a void helper only returns
// from the helper, so a timeout here fails the test without stopping the caller.
void fetch(const QString &address)
{
    HttpClient client;
    bool done = false;
    client.GET(address, {}, [&](const HttpResponse &, const HttpError &) { done = true; });
    ASSERT_TRUE(testsupport::waitUntil([&] { return done; }));
}

// Builds a cookie with no expiry, so it is a session cookie unless the caller sets one.
QNetworkCookie cookie(const QByteArray &name, const QByteArray &value, const QString &domain, const QString &path = "/")
{
    QNetworkCookie c(name, value);
    c.setDomain(domain);
    c.setPath(path);
    return c;
}

TEST(CookieStoreTest, RepliesFillTheStoreAndRequestsCarryIt)
{
    TestHttpServer server;
    const QString expiry = QDateTime::currentDateTimeUtc().addDays(2).toString(Qt::RFC2822Date);
    // Three Set-Cookie fields: a session cookie, a persistent HttpOnly one that expires in two
    // days, and one for a domain the server is not, which the store must not take.
    server.setReply({200, "application/json", "{}",
                     {{"Set-Cookie", "za=Z1; Path=/"},
                      {"Set-Cookie", ("tza=T1; Path=/; HttpOnly; Expires=" + expiry).toLatin1()},
                      {"Set-Cookie", "other=x; Domain=example.org; Path=/"}},   // foreign domain: refused
                     false});
    QSignalSpy changes(CookieStore::shared(), &CookieStore::cookiesChanged);
    fetch(server.baseUrl() + "login");

    // The stored order matches the reply's order, and the foreign-domain cookie is absent.
    EXPECT_EQ(names(CookieStore::shared()->cookies()), QStringList({"za", "tza"}));
    EXPECT_GE(changes.count(), 1);
    fetch(server.baseUrl() + "next");
    // The second request carries both stored cookies in its Cookie header.
    const QByteArray sent = server.requests().last().header("Cookie");
    EXPECT_TRUE(sent.contains("za=Z1") && sent.contains("tza=T1")) << sent.constData();
}

// The file is written (with a wait for the disk) only when what it keeps changes: a portal that
// sends a new session cookie with every reply costs no write per reply. Every write replaces the
// file, so its inode tells whether one happened.
TEST(CookieStoreTest, TheFileIsWrittenOnlyWhenALastingCookieChanges)
{
    auto *store = CookieStore::shared();
    // Returns the store file's inode, or 0 if the file does not exist. A write that replaces the
    // file gives it a new inode.
    const auto fileIdentity = [store] {
        struct stat status{};
        return ::stat(QFile::encodeName(store->filePath()).constData(), &status) == 0 ? status.st_ino : ino_t(0);
    };
    QNetworkCookie lasting = cookie("tza", "T1", "127.0.0.1");
    lasting.setExpirationDate(QDateTime::currentDateTimeUtc().addDays(1));
    store->setCookie(lasting);
    const ino_t written = fileIdentity();
    ASSERT_NE(written, ino_t(0));
    // Two different session cookie values each change the store but not what the file keeps, so
    // the inode stays the same.
    for (const QByteArray &value : {QByteArray("S1"), QByteArray("S2")}) {
        store->setCookie(cookie("JSESSIONID", value, "127.0.0.1"));
        EXPECT_EQ(fileIdentity(), written) << value.constData();
    }
    lasting.setValue("T2");
    store->setCookie(lasting);
    EXPECT_NE(fileIdentity(), written);
    // After the reset the store is read back from the file, so the value T2 shows the last write
    // held the new value.
    CookieStore::resetShared();
    EXPECT_EQ(CookieStore::shared()->cookies().value(0).value(), "T2");
}

TEST(CookieStoreTest, PersistentCookiesSurviveARestartSessionCookiesDoNot)
{
    auto *store = CookieStore::shared();
    QNetworkCookie lasting = cookie("tza", "T", "127.0.0.1");
    lasting.setExpirationDate(QDateTime::currentDateTimeUtc().addDays(1));
    QNetworkCookie gone = cookie("old", "O", "127.0.0.1");
    gone.setExpirationDate(QDateTime::currentDateTimeUtc().addDays(1));
    store->setCookie(cookie("za", "Z", "127.0.0.1"));
    store->setCookie(lasting);
    store->setCookie(gone);
    // Deleting a lasting cookie succeeds. The file written must not be readable by group or
    // others.
    EXPECT_TRUE(store->deleteCookie(gone));
    EXPECT_EQ(QFile(store->filePath()).permissions() & (QFile::ReadGroup | QFile::ReadOther), 0);

    CookieStore::resetShared();
    const QList<QNetworkCookie> restored = CookieStore::shared()->cookies();
    // Only the lasting cookie remains: the session cookie za is not written, and old was deleted
    // before the reset.
    ASSERT_EQ(names(restored), QStringList({"tza"}));
    EXPECT_EQ(restored[0].value(), "T");
    // The expiry is compared to the second.
    EXPECT_EQ(restored[0].expirationDate().toSecsSinceEpoch(), lasting.expirationDate().toSecsSinceEpoch());
}

TEST(CookieStoreTest, SetReplacesSameIdentityAndExpiredDeletes)
{
    auto *store = CookieStore::shared();
    // A cookie's identity is its name, domain and path. The /app cookie is kept beside the root
    // one, and the third call replaces the first, which then reads as the last entry.
    store->setCookie(cookie("za", "1", "127.0.0.1"));
    store->setCookie(cookie("za", "other-path", "127.0.0.1", "/app"));
    store->setCookie(cookie("za", "2", "127.0.0.1"));
    EXPECT_EQ(store->cookies().size(), 2);
    EXPECT_EQ(store->cookies().last().value(), "2");

    QNetworkCookie expired = cookie("za", "", "127.0.0.1");
    expired.setExpirationDate(QDateTime::currentDateTimeUtc().addSecs(-10));
    // An already expired cookie with the same identity deletes the stored one instead of being
    // kept.
    store->setCookie(expired);
    ASSERT_EQ(store->cookies().size(), 1);
    EXPECT_EQ(store->cookies()[0].path(), "/app");

    // Only the /app cookie remains. It matches a URL under /app, but not the root path or another
    // host.
    EXPECT_EQ(store->cookiesForURL(QUrl("http://127.0.0.1/app/page")).size(), 1);
    EXPECT_TRUE(store->cookiesForURL(QUrl("http://127.0.0.1/")).isEmpty());
    EXPECT_TRUE(store->cookiesForURL(QUrl("http://example.org/app")).isEmpty());
}

TEST(CookieStoreTest, PropertyDictionaryRoundTrip)
{
    QNetworkCookie original = cookie("tza", "v=1", ".school.test", "/p");
    original.setSecure(true);
    original.setHttpOnly(true);
    original.setExpirationDate(QDateTime::currentDateTimeUtc().addDays(3));
    // Flags are written as the text TRUE, and a cookie with an expiry gets no Discard entry.
    const QVariantMap properties = CookieStore::properties(original);
    EXPECT_EQ(properties.value("Name"), "tza");
    EXPECT_EQ(properties.value("Value"), "v=1");
    EXPECT_EQ(properties.value("Domain"), ".school.test");
    EXPECT_EQ(properties.value("Path"), "/p");
    EXPECT_EQ(properties.value("Secure"), "TRUE");
    EXPECT_EQ(properties.value("HttpOnly"), "TRUE");
    EXPECT_FALSE(properties.contains("Discard"));

    const auto rebuilt = CookieStore::cookieWithProperties(properties);
    ASSERT_TRUE(rebuilt.has_value());
    EXPECT_TRUE(rebuilt->hasSameIdentifier(original));
    EXPECT_EQ(rebuilt->value(), original.value());
    EXPECT_TRUE(rebuilt->isSecure() && rebuilt->isHttpOnly());
    EXPECT_EQ(rebuilt->expirationDate().toSecsSinceEpoch(), original.expirationDate().toSecsSinceEpoch());

    // A cookie without an expiry is marked Discard and has no Expires entry.
    const auto session = CookieStore::properties(cookie("za", "z", "h"));
    EXPECT_EQ(session.value("Discard"), "TRUE");
    EXPECT_FALSE(session.contains("Expires"));

    // An empty map, a map without a domain, one without a name, and one whose name is a list each
    // yield no cookie.
    const QVariantMap broken[] = {{}, {{"Name", "za"}, {"Value", "z"}}, {{"Value", "z"}, {"Domain", "h"}},
                                  {{"Name", QVariantList{}}, {"Value", "z"}, {"Domain", "h"}}};
    for (const QVariantMap &incomplete : broken)
        EXPECT_FALSE(CookieStore::cookieWithProperties(incomplete).has_value());
}

TEST(CookieStoreTest, UnreadableFileIsSetAsideNotFatal)
{
    const QString path = CookieStore::shared()->filePath();
    // Drops the shared store first, so the next shared() has to read the broken file. The store
    // then starts empty and the file is no longer at its path.
    CookieStore::resetShared();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("{not json");
    file.close();
    EXPECT_TRUE(CookieStore::shared()->cookies().isEmpty());
    EXPECT_FALSE(QFile::exists(path));
}

} // namespace
