#pragma once

#include <QMetaType>
#include <QString>
#include <QVariantMap>

namespace platform {

// A failure reported as a value: a domain (empty for the application's own errors), a code and
// user information. The description is the user information's "NSLocalizedDescription" when
// present, else a generic text naming the domain and code.
class Error
{
public:
    Error() = default;
    Error(const QString &domain, qint64 code, const QVariantMap &userInfo = {});

    QString domain() const { return m_domain; }
    qint64 code() const { return m_code; }
    QVariantMap userInfo() const { return m_userInfo; }
    QString localizedDescription() const;

    bool operator==(const Error &other) const = default;

private:
    QString m_domain;
    qint64 m_code = 0;
    QVariantMap m_userInfo;
};

} // namespace platform

Q_DECLARE_METATYPE(platform::Error)
