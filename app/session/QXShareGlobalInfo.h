#pragma once

#include <QObject>
#include <QPointer>
#include <QVariantMap>

class HttpCookieParam;
class QXShareUserInfo;

// The shared holder of the cookie record, the current user and an account-type flag.
// The cookie texts are single-sign-on secrets, so they are kept as keychain items (one per text,
// named by its key), never in the user defaults.
class QXShareGlobalInfo : public QObject
{
    Q_OBJECT
public:
    static QXShareGlobalInfo *sharedInstance();

    // Puts a new cookie record under "k_HttpCookieParam" and loads it from the keychain.
    explicit QXShareGlobalInfo(QObject *parent = nullptr);

    // Holds the cookie record (a HttpCookieParam *) under "k_HttpCookieParam".
    QVariantMap &dicHttpCookieParam() { return m_dicHttpCookieParam; }
    void setDicHttpCookieParam(const QVariantMap &value) { m_dicHttpCookieParam = value; }

    QXShareUserInfo *curUser() const { return m_curUser; }
    void setCurUser(QXShareUserInfo *user) { m_curUser = user; }
    bool isOtherAccountType() const { return m_isOtherAccountType; }
    void setIsOtherAccountType(bool value) { m_isOtherAccountType = value; }

    // The record under "k_HttpCookieParam", or null.
    HttpCookieParam *httpCookieParam() const;
    // Reads the record's three texts (null where there is no item).
    void loadHttpCookieParam();
    // Writes the record's three texts; a null text removes its item.
    void saveHttpCookieParam();

    static const QString kHttpCookieParamKey;   // "k_HttpCookieParam"
    static const QString kKeychainService;

private:
    QVariantMap m_dicHttpCookieParam;
    QPointer<QXShareUserInfo> m_curUser;
    bool m_isOtherAccountType = false;
};
