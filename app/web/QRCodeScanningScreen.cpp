/*
 * Implements what both scanner screens share. viewDidLoad adds the scanning view, lets the
 * subclass set up its navigation bar, sets up the scan manager and adds the prompt label last, on
 * top. The scanning view and the label are made on first use and held through guarded pointers.
 * The scan line runs from appearance until the screen starts to disappear. Camera results play the
 * scan sound and pass the first code's text to cameraReadCode; album results go to
 * pictureReadCode, and a cancelled pick puts the scanning view back.
 */
#include "app/web/QRCodeScanningScreen.h"

#include "app/web/ScanScreenParts.h"
#include "platform/kits/scanning/ScanManager.h"
#include "platform/kits/scanning/ScanningView.h"
#include "platform/ui/Label.h"

QRCodeScanningScreen::QRCodeScanningScreen(QObject *parent)
    : ViewController(parent)
{
}

QRCodeScanningScreen::~QRCodeScanningScreen()
{
    // The scanning view is removed before the managers set up for this screen are released.
    removeScanningView();
    ScanScreenParts::releaseManagers(this, this);
}

void QRCodeScanningScreen::viewDidLoad()
{
    ViewController::viewDidLoad();
    view()->setBackgroundColor(QColor());
    view()->addSubview(scanningView());
    setupNavigationBar();
    setupQRCodeScanning();
    view()->addSubview(promptLabel());
}

platform::ScanningView *QRCodeScanningScreen::scanningView()
{
    if (!m_scanningView)
        m_scanningView = makeScanningView();
    return m_scanningView;
}

platform::Label *QRCodeScanningScreen::promptLabel()
{
    if (!m_promptLabel)
        m_promptLabel = ScanScreenParts::promptLabel(view()->bounds().width(), view()->bounds().height());
    return m_promptLabel;
}

void QRCodeScanningScreen::setupQRCodeScanning()
{
    m_manager = ScanScreenParts::setUpScanManager(this, this);
}

void QRCodeScanningScreen::viewDidAppear(bool animated)
{
    ViewController::viewDidAppear(animated);
    scanningView()->addTimer();
}

void QRCodeScanningScreen::viewWillDisappear(bool animated)
{
    ViewController::viewWillDisappear(animated);
    // Guarded rather than calling scanningView(), which would create a view just to stop its
    // timer.
    if (m_scanningView)
        m_scanningView->removeTimer();
}

void QRCodeScanningScreen::rightBarButtonItenAction()
{
    ScanScreenParts::openAlbum(this, this, m_scanningView);
}

void QRCodeScanningScreen::removeScanningView()
{
    ScanScreenParts::removeScanningView(m_scanningView);
}

void QRCodeScanningScreen::scanManagerDidOutputMetadataObjects(platform::ScanManager *manager,
                                                               const QList<platform::MetadataObject> &objects)
{
    // When logFoundCodes reports nothing to act on, no sound is played and no text is handed on.
    if (!ScanScreenParts::logFoundCodes(objects))
        return;
    manager->playSoundName(ScanSoundName);
    cameraReadCode(manager, objects.first().stringValue);
}

void QRCodeScanningScreen::albumManagerDidCancelPicking(platform::AlbumManager *manager)
{
    Q_UNUSED(manager);
    ScanScreenParts::putBackScanningView(view(), scanningView());
}

void QRCodeScanningScreen::albumManagerDidReadQRCode(platform::AlbumManager *manager, const QString &result)
{
    Q_UNUSED(manager);
    pictureReadCode(result);
}

void QRCodeScanningScreen::albumManagerDidFindNoQRCode(platform::AlbumManager *manager)
{
    Q_UNUSED(manager);
    ScanScreenParts::logNoCodeInPicture();
}
