#pragma once

#include <QObject>
#include <QString>

// A user's profile values. The persisted ones have no field: each read goes to the user defaults
// and each write changes them at once (null removes the key) without flushing the store.
class QXShareUserInfo : public QObject
{
    Q_OBJECT
public:
    static QXShareUserInfo *sharedUserInfo();

    using QObject::QObject;

    QString user_id() const;
    void setUser_id(const QString &value);
    QString user_code() const { return m_user_code; }
    void setUser_code(const QString &value) { m_user_code = value; }
    QString head_url() const;
    void setHead_url(const QString &value);
    QString validate_role() const { return m_validate_role; }
    void setValidate_role(const QString &value) { m_validate_role = value; }
    bool loginAgain() const { return m_loginAgain; }
    void setLoginAgain(bool value) { m_loginAgain = value; }
    QString is_first_login() const { return m_is_first_login; }
    void setIs_first_login(const QString &value) { m_is_first_login = value; }
    QString input_value() const { return m_input_value; }
    void setInput_value(const QString &value) { m_input_value = value; }
    QString sincerity() const { return m_sincerity; }
    void setSincerity(const QString &value) { m_sincerity = value; }
    QString myMovieCount() const;
    void setMyMovieCount(const QString &value);
    qint64 userSex() const;
    void setUserSex(qint64 value);
    QString userName() const;
    void setUserName(const QString &value);
    QString theLastTime() const;
    void setTheLastTime(const QString &value);
    bool isLogin() const;
    void setIsLogin(bool value);
    bool isMobile() const { return m_isMobile; }
    void setIsMobile(bool value) { m_isMobile = value; }

    // Removes the persisted profile values; "isLogin" and the in-memory values stay.
    void clearUserInfo();

private:
    QString m_user_code;
    QString m_validate_role;
    bool m_loginAgain = false;
    QString m_is_first_login;
    QString m_input_value;
    QString m_sincerity;
    bool m_isMobile = false;
};
