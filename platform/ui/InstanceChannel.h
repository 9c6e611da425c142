#pragma once

#include <QObject>
#include <QUrl>

class QLocalServer;

namespace platform {

// One running instance per container: a later start hands its addresses (command-line
// arguments that parse as absolute URLs) to the running instance and ends; the running instance
// passes each address it receives to Application::handleOpenURL.
class InstanceChannel : public QObject
{
    Q_OBJECT
public:
    explicit InstanceChannel(QObject *parent = nullptr);
    ~InstanceChannel() override;

    // Answers true when another instance took the addresses (this process should end).
    bool forwardToRunningInstance(const QList<QUrl> &urls);
    // Starts listening for later starts.
    bool listen();

    static QList<QUrl> urlsFromArguments(const QStringList &arguments);
    // The address of one line a later start sent; invalid when the line is no absolute address.
    static QUrl urlFromMessageLine(const QByteArray &line);
    static QString serverName();

private:
    void readConnection();
    QLocalServer *m_server = nullptr;
};

} // namespace platform
