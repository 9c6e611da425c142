#pragma once

// The observer of a privacy notice variant; it is told nothing so far. The notice holds it
// weakly, which needs the observer to be a QObject as well.
class NVLRQPrivacyViewDelegate
{
public:
    virtual ~NVLRQPrivacyViewDelegate() = default;
};
