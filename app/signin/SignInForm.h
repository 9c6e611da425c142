#pragma once

#include <QString>

#include <functional>

class LoginViewModel;
namespace platform {
class Button;
class Command;
class Error;
class TextField;
class ViewController;
}

// What the sign-in and binding screens do alike with their account form: feeding the view
// model, checking the form before a sign-in and showing the sign-in's progress and failure.
namespace SignInForm {

// The account and password fields feed the view model's "userCode" and "userPassword".
void bindFields(LoginViewModel *model, platform::TextField *account, platform::TextField *password);
// The sign-in button runs `login` through a command owned by the screen (enabled while idle).
platform::Command *bindLoginButton(platform::Button *button, platform::ViewController *screen,
                                   std::function<void()> login);

// Without a network connection, says so and answers false.
bool isReachable();
// Without the consent box ticked, asks for it and answers false.
bool hasConsent(const platform::Button *consent);
// Says what is missing first (account, password, the ticked consent) and answers whether
// nothing is.
bool isFilledIn(const QString &account, const QString &password, const platform::Button *consent);

// The "登录中" overlay over the screen while the sign-in runs, and its removal.
void showProgress(platform::ViewController *screen);
void hideProgress(platform::ViewController *screen);
// A failed sign-in: the overlay goes and the portal's message shows 0.5 s later, unless the
// screen is gone by then; a sign-in refused because one already runs shows nothing.
void showFailure(platform::ViewController *screen, const platform::Error &error);

} // namespace SignInForm
