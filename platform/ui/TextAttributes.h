#pragma once

#include <QColor>
#include <QFont>
#include <optional>

namespace platform {

// Text attributes of titles (navigation bar titles, bar button items): foreground colour and
// font, each optional (absent = the default).
struct TextAttributes
{
    QColor foregroundColor; // invalid = default
    std::optional<QFont> font;

    bool operator==(const TextAttributes &other) const = default;
};

} // namespace platform
