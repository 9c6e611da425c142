#pragma once

#include "platform/kits/scanning/MetadataObject.h"
#include "platform/ui/ImageView.h"

#include <QImage>
#include <QObject>
#include <QPointer>

class QCamera;
class QMediaCaptureSession;
class QVideoSink;
class QVideoFrame;
class QSoundEffect;

namespace platform {

class CodeReadWorker;
class ScanManagerDelegate;
class ViewController;

// The shared code scanner on the camera: pictures from Qt Multimedia at the chosen preset,
// shown as a preview at the back of the controller's view and decoded for the chosen code
// types (ZXing). The delegate hears about found codes while the scanner runs, and about each
// picture's brightness while brightness reports are on. Without a camera the scanner sets up
// nothing and reports nothing (pictures can still be handed to processFrame()).
//
// Pictures are read on a worker (CodeReadWorker), one at a time under a time budget: pictures
// that come while one is being read are shown and measured, not read. Found codes are reported
// on the main thread, unless the scanner has stopped in the meantime.
//
// Brightness follows the camera scale: about -4 for a black picture to about 8 for a white one;
// below -1 counts as dark.
class ScanManager : public QObject
{
    Q_OBJECT
public:
    static inline const QString SessionPreset1920x1080 = QStringLiteral("1920x1080");
    static inline const QString SessionPreset1280x720 = QStringLiteral("1280x720");
    static constexpr double TimeBudgetSeconds = 3;

    static ScanManager *shared();

    // Opens the camera at the preset (a "<width>x<height>" text), puts its preview at the back
    // of the controller's view and starts running. Brightness reports are on.
    void setupSessionPreset(const QString &preset, const QList<CodeType> &types, ViewController *currentController);

    ScanManagerDelegate *delegate() const { return m_delegate; }
    void setDelegate(ScanManagerDelegate *delegate) { m_delegate = delegate; }

    // Brightness reports on (reset) and off (cancel).
    void resetSampleBufferDelegate() { m_reportsBrightness = true; }
    void cancelSampleBufferDelegate() { m_reportsBrightness = false; }
    bool reportsBrightness() const { return m_reportsBrightness; }

    void startRunning();
    void stopRunning();
    bool isRunning() const { return m_running; }

    // Plays a sound of the resources (a name such as "scan.bundle/sound.caf" also finds the
    // WAV file of the same name).
    void playSoundName(const QString &name);
    QString lastSoundName() const { return m_lastSound; }

    // Takes the preview out of the controller's view.
    void videoPreviewLayerRemoveFromSuperlayer();
    ImageView *previewView() const { return m_preview; }

    // The camera in use, when there is one (the torch lives on it).
    QCamera *camera() const { return m_camera; }

    // One camera picture: shown, measured and read (unless a picture is being read).
    void processFrame(const QImage &frame);
    bool isReading() const;

    static double brightnessOf(const QImage &picture);

private:
    explicit ScanManager(QObject *parent = nullptr);
    ~ScanManager() override;
    void openCamera(const QString &preset);
    void closeCamera();
    void frameArrived(const QVideoFrame &frame);
    void codesRead(const QList<MetadataObject> &codes);

    ScanManagerDelegate *m_delegate = nullptr;
    QList<CodeType> m_types;
    bool m_reportsBrightness = true;
    bool m_running = false;
    QString m_lastSound;
    QPointer<ImageView> m_preview;
    QCamera *m_camera = nullptr;
    QMediaCaptureSession *m_session = nullptr;
    QVideoSink *m_sink = nullptr;
    QSoundEffect *m_sound = nullptr;
    CodeReadWorker *m_worker = nullptr;
};

} // namespace platform
