#pragma once

#include <QString>

class AssistTools
{
public:
    // The local school's own address when the chosen school is local and has one, else the
    // evaluation platform's base address.
    static QString localBaseUrl();
};
