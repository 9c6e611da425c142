#pragma once

#include <QString>

namespace platform {
class ViewController;
}

// Shows an agreement text (HTML) in the in-app page, inside a navigation controller with white
// titles on black, presented from a screen with the default style.
class AgreementPage
{
public:
    static void present(platform::ViewController *from, const QString &html, const QString &title);

    // The link addresses of the agreement texts and their page titles.
    static QString privacyAddress() { return QStringLiteral("privacy"); }
    static QString protocolAddress() { return QStringLiteral("protocol"); }
};
