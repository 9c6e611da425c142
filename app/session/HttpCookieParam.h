/*
 * Holds a user's three single-sign-on cookie texts in memory. The setters keep texts exactly as
 * given, null or empty. QXShareGlobalInfo loads them from keychain items and saves them back, and
 * a null text removes its item.
 */
#pragma once

#include <QObject>
#include <QString>

// The single-sign-on cookie texts of a user.
class HttpCookieParam : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    QString ssoCookie() const { return m_ssoCookie; }
    void setSsoCookie(const QString &value) { m_ssoCookie = value; }
    QString sessionIdCookieName() const { return m_sessionIdCookieName; }
    void setSessionIdCookieName(const QString &value) { m_sessionIdCookieName = value; }
    QString ckClientId() const { return m_ckClientId; }
    void setCkClientId(const QString &value) { m_ckClientId = value; }

private:
    QString m_ssoCookie;
    QString m_sessionIdCookieName;
    QString m_ckClientId;
};
