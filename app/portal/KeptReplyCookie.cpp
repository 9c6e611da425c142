/*
 * Holds the latest reply cookie text in one process-wide value that is read from the keychain at
 * most once per reset, with a changed text passed to the keychain's deferred write; a test reset
 * empties the value so the next read loads the keychain again.
 */
#include "app/portal/KeptReplyCookie.h"

#include "app/session/LoginModel.h"
#include "platform/foundation/Keychain.h"
#include "platform/foundation/TestHooks.h"

namespace {

const QString kAccount = QStringLiteral("MiPushUsingCookie");

struct Kept
{
    bool read = false;
    std::optional<QByteArray> text;
};

Kept &kept()
{
    static Kept value = [] {
        platform::TestHooks::onReset([] { kept() = Kept(); });
        return Kept();
    }();
    return value;
}

} // namespace

std::optional<QByteArray> KeptReplyCookie::text()
{
    Kept &k = kept();
    if (!std::exchange(k.read, true))
        k.text = platform::Keychain::password(LoginModel::secretService(), kAccount);
    return k.text;
}

void KeptReplyCookie::keep(const QByteArray &text)
{
    // Calls text() first so the keychain value is loaded before the comparison, and an equal text
    // causes no write.
    if (KeptReplyCookie::text() == text)
        return;
    kept().text = text;
    platform::Keychain::setPasswordLater(LoginModel::secretService(), kAccount, text);
}
