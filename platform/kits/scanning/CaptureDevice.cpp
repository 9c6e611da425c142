/*
 * Keeps the camera permission in a small JSON file in the app container, and asks the user through
 * one alert when no decision is stored. requestAccessForVideo answers from the stored status when
 * there is one. Otherwise AccessPrompt queues the handler and shows at most one alert at a time;
 * on a click it stores the decision and then answers every queued handler. Handlers are never
 * called inline: answer hands each one to GlobalQueue::async. A test reset hook clears the
 * video-presence override and drops the queued handlers.
 */
#include "platform/kits/scanning/CaptureDevice.h"

#include "platform/foundation/AppContainer.h"
#include "platform/foundation/GlobalQueue.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RegularFile.h"
#include "platform/foundation/TestHooks.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/AlertViewDelegate.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QCameraDevice>
#include <QMediaDevices>
#include <QPointer>

namespace platform {

namespace {

// Relative to the container, and resolved through AppContainer::filePath on each read and write.
const QString kSettingsFile = QStringLiteral("Library/Privacy/capture.json");
const QString kVideoKey = QStringLiteral("video");

// When set, it overrides the Qt Multimedia query in hasVideoDevice; when empty, the query decides.
std::optional<bool> g_presence;

// NotDetermined has no entry, so it is never written, and any stored value not in this table reads
// back as NotDetermined.
const QList<std::pair<CaptureDevice::AuthorizationStatus, QString>> &statusNames()
{
    static const QList<std::pair<CaptureDevice::AuthorizationStatus, QString>> names{
        {CaptureDevice::AuthorizationStatus::Restricted, QStringLiteral("restricted")},
        {CaptureDevice::AuthorizationStatus::Denied, QStringLiteral("denied")},
        {CaptureDevice::AuthorizationStatus::Authorized, QStringLiteral("authorized")},
    };
    return names;
}

void answer(const QList<std::function<void(bool)>> &handlers, bool granted)
{
    for (const auto &handler : handlers)
        GlobalQueue::async([handler, granted] { handler(granted); });
}

// The one prompt on screen, with every request that waits for it.
class AccessPrompt : public AlertViewDelegate
{
public:
    static AccessPrompt &instance()
    {
        static AccessPrompt prompt;
        return prompt;
    }

    void ask(std::function<void(bool)> handler)
    {
        m_waiting.append(std::move(handler));
        // An alert already on screen will answer this handler too when it is clicked.
        if (m_alert)
            return;
        // Nothing is stored in this case, so the next request asks again once a window exists.
        if (!Application::shared()->keyWindow()) {
            Log::write(QStringLiteral("Camera: no window to ask for camera access in; access not granted"));
            answer(std::exchange(m_waiting, {}), false);
            return;
        }
        m_alert = new AlertView(CaptureDevice::promptTitle(), CaptureDevice::promptMessage(), this,
                                CaptureDevice::promptDenyTitle(), {CaptureDevice::promptAllowTitle()});
        m_alert->show();
    }

    void clickedButtonAtIndex(AlertView *alertView, int buttonIndex) override
    {
        // A click from an alert other than the current one is ignored and answers nobody.
        if (alertView != m_alert)
            return;
        m_alert = nullptr;
        // Index 1 is the allow button; the deny button and any other index count as a denial.
        const bool granted = buttonIndex == 1;
        // Stored first, so requests that arrive after the click read the decision instead of
        // prompting again.
        CaptureDevice::setAuthorizationStatus(granted ? CaptureDevice::AuthorizationStatus::Authorized
                                                      : CaptureDevice::AuthorizationStatus::Denied);
        answer(std::exchange(m_waiting, {}), granted);
    }

    // Drops the waiting handlers without answering them; this is what the test reset hook calls.
    void forget()
    {
        m_waiting.clear();
        m_alert = nullptr;
    }

private:
    QPointer<AlertView> m_alert;
    QList<std::function<void(bool)>> m_waiting;
};

const bool g_resettable = [] {
    TestHooks::onReset([] {
        g_presence.reset();
        AccessPrompt::instance().forget();
    });
    return true;
}();

} // namespace

bool CaptureDevice::hasVideoDevice()
{
    if (g_presence)
        return *g_presence;
    return !QMediaDevices::videoInputs().isEmpty();
}

void CaptureDevice::setVideoDevicePresence(std::optional<bool> present)
{
    g_presence = present;
}

CaptureDevice::AuthorizationStatus CaptureDevice::authorizationStatus()
{
    const QString path = AppContainer::filePath(kSettingsFile);
    QByteArray bytes;
    QString why;
    // A missing file reads as NotDetermined without a log line. Only a file that exists but cannot
    // be read, for example one that is too large or not regular, is logged.
    if (!RegularFile::readAll(path, kMaximumSettingsBytes, &bytes, &why)) {
        if (QFileInfo::exists(path))
            Log::write(QStringLiteral("Camera: the stored permission is not read (%1)").arg(why));
        return AuthorizationStatus::NotDetermined;
    }
    // Malformed JSON or a missing key matches no name below and falls through to NotDetermined.
    const QString stored = QJsonDocument::fromJson(bytes).object().value(kVideoKey).toString();
    for (const auto &[status, name] : statusNames()) {
        if (name == stored)
            return status;
    }
    return AuthorizationStatus::NotDetermined;
}

void CaptureDevice::setAuthorizationStatus(AuthorizationStatus status)
{
    QJsonObject settings;
    for (const auto &[known, name] : statusNames()) {
        if (known == status)
            settings.insert(kVideoKey, name);
    }
    // A failed write only logs. The handlers are still answered, but the user will be asked again
    // later.
    if (!AppContainer::writeFileAtomically(AppContainer::filePath(kSettingsFile), QJsonDocument(settings).toJson()))
        Log::write(QStringLiteral("Camera: could not store the camera permission"));
}

void CaptureDevice::requestAccessForVideo(std::function<void(bool granted)> handler)
{
    // A null handler is dropped here, so it never enters the prompt's queue.
    if (!handler)
        return;
    const AuthorizationStatus status = authorizationStatus();
    if (status != AuthorizationStatus::NotDetermined) {
        // Restricted and Denied both answer false without showing a prompt.
        answer({std::move(handler)}, status == AuthorizationStatus::Authorized);
        return;
    }
    AccessPrompt::instance().ask(std::move(handler));
}

QString CaptureDevice::promptTitle()
{
    return QStringLiteral("“%1”想访问您的相机").arg(QGuiApplication::applicationDisplayName());
}

QString CaptureDevice::promptMessage()
{
    return QStringLiteral("允许后才能使用相机扫描二维码和条形码。");
}

} // namespace platform
