#pragma once

#include "platform/ui/ViewController.h"

// The sign-in screen.
class LoginViewController2 : public platform::ViewController
{
    Q_OBJECT
public:
    explicit LoginViewController2(QObject *parent = nullptr);

    bool isPatriarch() const { return m_isPatriarch; }
    void setIsPatriarch(bool isPatriarch) { m_isPatriarch = isPatriarch; }

    // An error text handed over by the background sign-in, shown when the splash advert ends.
    QString message() const { return m_message; }
    void setMessage(const QString &message) { m_message = message; }

private:
    bool m_isPatriarch = false;
    QString m_message;
};
