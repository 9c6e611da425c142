#pragma once

#include <QVariant>

// What the bridge log shows of a message: handler names and members as they are, but the values
// of authorisation codes, push and device identifiers and positions as "***", also where they
// travel inside a JSON text (the application information, the location answer) or as the result
// of the authorisation page handler.
class BridgeLogMasker
{
public:
    static QVariant mask(const QVariant &message);
};
