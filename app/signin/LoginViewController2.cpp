#include "app/signin/LoginViewController2.h"

LoginViewController2::LoginViewController2(QObject *parent)
    : platform::ViewController(parent)
{
}
