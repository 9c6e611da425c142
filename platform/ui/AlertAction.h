#pragma once

#include <QString>
#include <functional>

namespace platform {

// A button of an alert controller and what a tap on it runs (after the alert is dismissed).
struct AlertAction
{
    enum class Style { Default = 0, Cancel = 1, Destructive = 2 };

    QString title;
    Style style = Style::Default;
    std::function<void()> handler;
    bool enabled = true;
};

} // namespace platform
