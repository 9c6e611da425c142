#pragma once

#include <QObject>
#include <QString>

namespace platform {

// The one object a page's bridge script reaches over the web channel: messages as JSON texts,
// one slot in each direction. Nothing else of the application is exposed to the page.
class BridgeTransport : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

public slots:
    // Called by the page.
    void postMessage(const QString &message) { emit messageFromPage(message); }

signals:
    // Heard by the page.
    void messageToPage(const QString &message);
    // Heard by the native bridge.
    void messageFromPage(const QString &message);
};

} // namespace platform
