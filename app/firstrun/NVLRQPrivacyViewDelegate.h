#pragma once

// The observer of a privacy notice variant; it is told nothing so far.
class NVLRQPrivacyViewDelegate
{
public:
    virtual ~NVLRQPrivacyViewDelegate() = default;
};
