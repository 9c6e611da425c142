/*
 * Backs the persisted profile values directly with the standard user defaults under fixed keys.
 * Every instance, shared or not, therefore sees the same values, while the other profile fields
 * are separate per-instance memory. Writes here are not flushed.
 */
#include "app/session/QXShareUserInfo.h"

#include "platform/foundation/SharedInstance.h"
#include "platform/foundation/UserDefaults.h"

namespace {

const QString kUserId = QStringLiteral("user_id");
const QString kHeadUrl = QStringLiteral("head_url");
const QString kMyMovieCount = QStringLiteral("myMovieCount");
const QString kUserSex = QStringLiteral("userSex");
const QString kUserName = QStringLiteral("userName");
const QString kTheLastTime = QStringLiteral("theLastTime");
const QString kIsLogin = QStringLiteral("isLogin");

platform::UserDefaults *defaults()
{
    return platform::UserDefaults::standard();
}

QString readText(const QString &key)
{
    return defaults()->stringForKey(key);
}

void writeText(const QString &key, const QString &value)
{
    // A null text stores an invalid QVariant, while an empty text is stored as an empty string.
    defaults()->setObject(value.isNull() ? QVariant() : QVariant(value), key);
}

} // namespace

QXShareUserInfo *QXShareUserInfo::sharedUserInfo()
{
    return platform::sharedInstance<QXShareUserInfo>([]() { return new QXShareUserInfo; });
}

QString QXShareUserInfo::user_id() const { return readText(kUserId); }
void QXShareUserInfo::setUser_id(const QString &value) { writeText(kUserId, value); }
QString QXShareUserInfo::head_url() const { return readText(kHeadUrl); }
void QXShareUserInfo::setHead_url(const QString &value) { writeText(kHeadUrl, value); }
QString QXShareUserInfo::myMovieCount() const { return readText(kMyMovieCount); }
void QXShareUserInfo::setMyMovieCount(const QString &value) { writeText(kMyMovieCount, value); }
QString QXShareUserInfo::userName() const { return readText(kUserName); }
void QXShareUserInfo::setUserName(const QString &value) { writeText(kUserName, value); }
QString QXShareUserInfo::theLastTime() const { return readText(kTheLastTime); }
void QXShareUserInfo::setTheLastTime(const QString &value) { writeText(kTheLastTime, value); }

qint64 QXShareUserInfo::userSex() const
{
    return defaults()->integerForKey(kUserSex);
}

void QXShareUserInfo::setUserSex(qint64 value)
{
    // Sex is stored as a 64-bit number and read back with integerForKey.
    defaults()->setObject(QVariant(value), kUserSex);
}

bool QXShareUserInfo::isLogin() const
{
    // This key is separate from the isLoginForST flag kept by LoginModel, so the two flags can
    // disagree.
    return defaults()->boolForKey(kIsLogin);
}

void QXShareUserInfo::setIsLogin(bool value)
{
    defaults()->setObject(QVariant(value), kIsLogin);
}

void QXShareUserInfo::clearUserInfo()
{
    // The list leaves out isLogin, so a cleared profile can still read as signed in.
    for (const QString &key : {kUserId, kUserName, kHeadUrl, kUserSex, kMyMovieCount, kTheLastTime})
        defaults()->removeObjectForKey(key);
}
