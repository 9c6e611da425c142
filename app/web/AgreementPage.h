#pragma once

#include <QString>

class LoginViewModel;
namespace platform {
class LinkLabel;
class LinkLabelDelegate;
class ViewController;
}

class QXOutLinkViewController;

// Shows an agreement text (HTML) or page (address) in the in-app page, inside a navigation
// controller with white titles on black, presented from a screen with the default style.
class AgreementPage
{
public:
    static void present(platform::ViewController *from, const QString &html, const QString &title);
    static void presentAddress(platform::ViewController *from, const QString &address, const QString &title);
    // A tapped agreement link: fetches its text through the view model, then presents it.
    static void openLink(platform::ViewController *from, LoginViewModel *viewModel, const QString &address);

    // A black text (12 points unless told) whose "《用户协议》" and "《隐私政策》" are links in blue
    // (black while pressed), wrapped by words over as many lines as it needs.
    static platform::LinkLabel *linkLabel(const QString &text, platform::LinkLabelDelegate *delegate,
                                          double fontSize = 12);

    // The link addresses of the agreement texts and their page titles.
    static QString privacyAddress() { return QStringLiteral("privacy"); }
    static QString protocolAddress() { return QStringLiteral("protocol"); }

private:
    static void presentPage(platform::ViewController *from, QXOutLinkViewController *page);
};
