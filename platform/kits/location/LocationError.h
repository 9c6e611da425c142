#pragma once

#include "platform/foundation/Error.h"

namespace platform {

// The location service's errors: domain LocationError::domain(), these codes, and a text.
class LocationError
{
public:
    enum Code : qint64 {
        Unknown = 1,
        LocateFailed = 2,
        ReGeocodeFailed = 3,
        TimeOut = 4,
        BadURL = 7,
        CannotConnectToHost = 9,
        PrivacyNotAgreed = 555,
    };

    static QString domain() { return QStringLiteral("LocationErrorDomain"); }
    // The error of the code with its text; a detail, when given, follows the text.
    static Error make(Code code, const QString &detail = QString());
};

} // namespace platform
