#pragma once

#include <QVariant>

// What the bridge log shows of a message: handler names and members as they are, but the values
// of authorisation codes, push and device identifiers and positions as "***", also where they
// travel inside a JSON text (the application information, the location answer) or as the result
// of the authorisation page handler. Texts get the same treatment, and also lose the values of
// the portal's login cookies and tokens written as name=value (cookie texts, addresses).
class BridgeLogMasker
{
public:
    static QVariant mask(const QVariant &message);
    static QString maskText(const QString &text);
    // Makes the bridges' message log and the pages' console log go through the masker.
    static void install();
};
