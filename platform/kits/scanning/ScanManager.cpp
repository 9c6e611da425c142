/*
 * Runs the shared camera scanner. Camera pictures flow from the video sink through frameArrived()
 * to processFrame(), which shows the picture, scales it down, reports its brightness and hands it
 * to the worker. The worker reads it with CodeReaderProcess::read under TimeBudgetSeconds, one
 * picture at a time. Found codes come back through codesRead(), which passes them on only while
 * the scanner runs. m_running gates each step, and stopRunning() also cancels a read in progress.
 */
#include "platform/kits/scanning/ScanManager.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/TestHooks.h"
#include "platform/kits/scanning/CodeReadWorker.h"
#include "platform/kits/scanning/CodeReaderProcess.h"
#include "platform/kits/scanning/CodeReader.h"
#include "platform/kits/scanning/ScanManagerDelegate.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ViewController.h"

#include <QCamera>
#include <QFile>
#include <QFileInfo>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QVideoFrame>
#include <QVideoSink>

namespace platform {

namespace {

constexpr int kDecodeWidth = 960;

ScanManager *g_shared = nullptr;

QSize presetSize(const QString &preset)
{
    // Anything but two parts falls back to 1920x1080; "1280x720" gives 1280 by 720, and a part
    // that is no number gives 0.
    const QStringList parts = preset.split(QLatin1Char('x'));
    if (parts.size() != 2)
        return QSize(1920, 1080);
    return QSize(parts.at(0).toInt(), parts.at(1).toInt());
}

// The resource path of a sound: the name itself, or the WAV file of the same name.
QString soundPath(const QString &name)
{
    const QString given = QStringLiteral(":/") + name;
    if (QFile::exists(given) && given.endsWith(QLatin1String(".wav"), Qt::CaseInsensitive))
        return given;
    // Otherwise the extension is swapped: "scan.bundle/sound.caf" becomes
    // ":/scan.bundle/sound.wav", and a name with no folder gives ":/sound.wav". An empty path
    // means no such sound.
    const QFileInfo info(name);
    const QString wav = QStringLiteral(":/") + (info.path() == QLatin1String(".") ? QString() : info.path() + QLatin1Char('/'))
        + info.completeBaseName() + QStringLiteral(".wav");
    return QFile::exists(wav) ? wav : QString();
}

} // namespace

ScanManager *ScanManager::shared()
{
    if (!g_shared) {
        g_shared = new ScanManager;
        // The reset hook is registered once; it deletes the instance, so the next shared() builds
        // a fresh one.
        static const bool resettable = [] {
            TestHooks::onReset([] {
                delete g_shared;
                g_shared = nullptr;
            });
            return true;
        }();
        Q_UNUSED(resettable);
    }
    return g_shared;
}

ScanManager::ScanManager(QObject *parent)
    : QObject(parent), m_worker(new CodeReadWorker(this))
{
}

ScanManager::~ScanManager()
{
    closeCamera();
    // Only a preview that is in no view is deleted here.
    if (m_preview && !m_preview->superview())
        delete m_preview.data();
}

void ScanManager::setupSessionPreset(const QString &preset, const QList<CodeType> &types, ViewController *currentController)
{
    m_types = types;
    m_reportsBrightness = true;
    // Any earlier preview goes first; the new one sits at index 0, behind the view's other
    // subviews. Without a controller there is no preview.
    videoPreviewLayerRemoveFromSuperlayer();
    if (currentController) {
        View *view = currentController->view();
        m_preview = new ImageView(view->bounds());
        m_preview->setBackgroundColor(Qt::black);
        m_preview->setContentMode(ImageView::ContentMode::ScaleAspectFill);
        m_preview->setClipsToBounds(true);
        view->insertSubview(m_preview, 0);
    }
    openCamera(preset);
    startRunning();
}

void ScanManager::openCamera(const QString &preset)
{
    // Closing first keeps a second open from leaving the old camera and sink connected.
    closeCamera();
    const QList<QCameraDevice> devices = QMediaDevices::videoInputs();
    if (devices.isEmpty()) {
        Log::write(QStringLiteral("Scanner: no camera on this machine"));
        return;
    }
    const QCameraDevice device = QMediaDevices::defaultVideoInput().isNull() ? devices.first() : QMediaDevices::defaultVideoInput();
    m_camera = new QCamera(device, this);
    const QSize wanted = presetSize(preset);
    QCameraFormat best;
    // Picks the closest resolution by summed width and height difference. For 1280x720, 1920x1080
    // is 1000 away and 640x480 is 880, so 640x480 wins; on a tie the earlier format stays.
    for (const QCameraFormat &format : device.videoFormats()) {
        const auto distance = [&](const QCameraFormat &f) {
            return qAbs(f.resolution().width() - wanted.width()) + qAbs(f.resolution().height() - wanted.height());
        };
        if (best.isNull() || distance(format) < distance(best))
            best = format;
    }
    if (!best.isNull())
        m_camera->setCameraFormat(best);
    m_session = new QMediaCaptureSession(this);
    m_sink = new QVideoSink(this);
    m_session->setCamera(m_camera);
    m_session->setVideoSink(m_sink);
    connect(m_sink, &QVideoSink::videoFrameChanged, this, &ScanManager::frameArrived);
    connect(m_camera, &QCamera::errorOccurred, this, [](QCamera::Error, const QString &text) {
        Log::write(QStringLiteral("Scanner: camera error: %1").arg(text));
    });
}

void ScanManager::closeCamera()
{
    delete m_session;
    delete m_sink;
    delete m_camera;
    m_session = nullptr;
    m_sink = nullptr;
    m_camera = nullptr;
}

void ScanManager::startRunning()
{
    m_running = true;
    if (m_camera)
        m_camera->start();
}

void ScanManager::stopRunning()
{
    m_running = false;
    // Cancelling keeps a read that is still running from being reported after the stop.
    m_worker->cancel();
    if (m_camera)
        m_camera->stop();
}

void ScanManager::playSoundName(const QString &name)
{
    // Recorded even when no such sound exists.
    m_lastSound = name;
    const QString path = soundPath(name);
    if (path.isEmpty()) {
        Log::write(QStringLiteral("Scanner: no sound named %1").arg(name));
        return;
    }
    if (!m_sound)
        m_sound = new QSoundEffect(this);
    // ":/x.wav" becomes the URL "qrc:/x.wav".
    m_sound->setSource(QUrl(QStringLiteral("qrc") + path));
    m_sound->play();
}

void ScanManager::videoPreviewLayerRemoveFromSuperlayer()
{
    if (!m_preview)
        return;
    m_preview->removeFromSuperview();
    delete m_preview.data();
}

void ScanManager::frameArrived(const QVideoFrame &frame)
{
    if (m_running)
        processFrame(frame.toImage());
}

void ScanManager::processFrame(const QImage &frame)
{
    if (!m_running || frame.isNull())
        return;
    if (m_preview)
        m_preview->setImage(frame);
    // A 1920x1080 picture is read as 960x540, so reads stay cheaper.
    const QImage picture = frame.width() > kDecodeWidth ? frame.scaledToWidth(kDecodeWidth, Qt::SmoothTransformation) : frame;
    if (m_reportsBrightness && m_delegate)
        m_delegate->scanManagerBrightnessValue(this, brightnessOf(picture));
    // m_running is checked again because the brightness callback may have stopped the scanner.
    // While a read is busy, the picture is only shown and measured.
    if (!m_running || !m_delegate || m_worker->isReading())
        return;
    // The picture and types are captured by value, so a later setupSessionPreset() does not change
    // a read already started.
    m_worker->start([picture, types = m_types](const CodeReader::StopCheck &stop) { return CodeReaderProcess::read(picture, types, stop); },
                    TimeBudgetSeconds, [this](const QList<MetadataObject> &codes) { codesRead(codes); });
}

bool ScanManager::isReading() const
{
    return m_worker->isReading();
}

void ScanManager::codesRead(const QList<MetadataObject> &codes)
{
    // Empty results are dropped, so the delegate hears only about found codes.
    if (m_running && m_delegate && !codes.isEmpty())
        m_delegate->scanManagerDidOutputMetadataObjects(this, codes);
}

double ScanManager::brightnessOf(const QImage &picture)
{
    if (picture.isNull())
        return 0;
    // Averaging over a 64x64 gray copy keeps the cost fixed whatever the picture size.
    const QImage gray = picture.scaled(64, 64, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                            .convertToFormat(QImage::Format_Grayscale8);
    qint64 sum = 0;
    for (int y = 0; y < gray.height(); ++y) {
        const uchar *line = gray.constScanLine(y);
        for (int x = 0; x < gray.width(); ++x)
            sum += line[x];
    }
    const double mean = double(sum) / (gray.width() * gray.height());
    // Maps mean 0..255 linearly onto -4..8: black gives -4, mid-gray 127.5 gives 2, and -1 falls
    // at mean 63.75.
    return 12.0 * mean / 255.0 - 4.0;
}

} // namespace platform
