#pragma once

#include <QProcess>
#include <QString>

namespace windowtest {

// A private Xvfb server for the length of a test program. It picks a free display itself and
// says which one on its standard output once it accepts connections.
class XServer
{
public:
    ~XServer();
    // The display name (":N"), or empty when no server could be started.
    QString start();

private:
    QProcess m_process;
};

} // namespace windowtest
