#pragma once

#include <QProcess>
#include <QString>

namespace windowtest {

// openbox on the test's X server, as a person's desktop has a window manager: it frames,
// places, minimises and activates the program's window.
class WindowManager
{
public:
    ~WindowManager();
    // Starts it and answers once it manages the screen; false (with the reason) when it cannot.
    bool start(QString *why);

private:
    QProcess m_process;
};

} // namespace windowtest
