// The device-identifier methods of the text utilities: the vendor identifier, taken once and
// kept in the keychain so that later reads return the same text.
#include "app/session/KeyChainStore.h"
#include "app/ui/NSStringUtility.h"
#include "platform/foundation/VendorIdentifier.h"
#include "platform/foundation/ValueHelpers.h"

namespace {

QString deviceIdentifier(const QString &key)
{
    const QVariant stored = KeyChainStore::load(key);
    if (!platform::isString(stored) || stored.toString().isEmpty()) {   // nil, empty or not a text
        const QString identifier = platform::VendorIdentifier::identifierForVendor();
        KeyChainStore::save(key, identifier);
        return identifier;
    }
    return stored.toString();
}

} // namespace

QString getUUIDkp()
{
    return deviceIdentifier(QStringLiteral("com.kova.epzanqp"));
}

QString getUUIDst()
{
    return deviceIdentifier(QStringLiteral("com.kova.epzanqst"));
}
