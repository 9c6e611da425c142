/*
 * Stores an error's parts and builds its description.
 */
#include "platform/foundation/Error.h"

namespace platform {

Error::Error(const QString &domain, qint64 code, const QVariantMap &userInfo)
    : m_domain(domain), m_code(code), m_userInfo(userInfo)
{
}

QString Error::localizedDescription() const
{
    // Only a missing or invalid value falls back to the generic text; any other value is returned
    // through toString().
    const QVariant described = m_userInfo.value(QStringLiteral("NSLocalizedDescription"));
    if (described.isValid())
        return described.toString();
    return QStringLiteral("The operation couldn’t be completed. (%1 error %2.)").arg(m_domain).arg(m_code);
}

} // namespace platform
