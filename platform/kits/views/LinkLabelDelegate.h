#pragma once

#include <QString>

namespace platform {

class LinkLabel;

// Told when the user taps a link of a LinkLabel.
class LinkLabelDelegate
{
public:
    virtual ~LinkLabelDelegate() = default;
    virtual void didSelectLink(LinkLabel *label, const QString &address) = 0;
};

} // namespace platform
