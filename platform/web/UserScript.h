#pragma once

#include <QString>

namespace platform {

// A script that the web view runs in every document it loads, in the page's own script world.
struct UserScript
{
    enum class InjectionTime {
        AtDocumentStart, // before the page's own scripts run
        AtDocumentEnd,   // once the document has been parsed, before its sub-resources finish
    };

    QString source;
    InjectionTime injectionTime = InjectionTime::AtDocumentEnd;
    bool forMainFrameOnly = true;
};

} // namespace platform
