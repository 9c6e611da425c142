/*
 * Drives reading a code from a picked picture. A picker (by default the desktop file dialog)
 * yields a path, then a reader on the CodeReadWorker reads the file's bytes and decodes them
 * within TimeBudgetSeconds. The delegate hears of a cancel, the first code's text, or that no code
 * was found. The shared instance, picker and reader are file-level state that one test hook clears
 * together, and picking starts on a later turn of the main queue.
 */
#include "platform/kits/album/AlbumManager.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/MainQueue.h"
#include "platform/foundation/RegularFile.h"
#include "platform/foundation/TestHooks.h"
#include "platform/kits/album/AlbumManagerDelegate.h"
#include "platform/kits/scanning/CodeReadWorker.h"
#include "platform/kits/scanning/CodeReader.h"
#include "platform/kits/scanning/CodeReaderProcess.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

#include <QFileDialog>
#include <QPointer>
#include <QStandardPaths>

namespace platform {

namespace {

// Created lazily by shared() with no parent; only the test reset deletes it.
AlbumManager *g_shared = nullptr;
AlbumManager::Picker g_picker;
AlbumManager::Reader g_reader;

void fileDialogPicker(QWidget *window, std::function<void(const QString &path)> chosen)
{
    auto *dialog = new QFileDialog(window, QStringLiteral("选择图片"),
                                   QStandardPaths::writableLocation(QStandardPaths::PicturesLocation),
                                   QStringLiteral("图片 (*.png *.jpg *.jpeg *.bmp *.gif *.webp)"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFile);
    // The shared flag lets whichever of fileSelected or finished comes first decide, so chosen
    // runs once, and with an empty path only when finished arrives without a selection.
    auto answered = std::make_shared<bool>(false);
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog, [chosen, answered](const QString &path) {
        *answered = true;
        chosen(path);
    });
    QObject::connect(dialog, &QDialog::finished, dialog, [chosen, answered](int) {
        if (!std::exchange(*answered, true))
            chosen(QString());
    });
    dialog->open();
}

// The bytes of the file; only a regular file is read: a named pipe or a device would hold the
// worker for good.
QByteArray fileBytes(const QString &path)
{
    QByteArray bytes;
    QString why;
    // At most CodeReaderProcess::MostFileBytes are read; a failed or empty read returns empty
    // bytes, which the read task reports as no code.
    if (!RegularFile::readAll(path, CodeReaderProcess::MostFileBytes, &bytes, &why))
        Log::write(QStringLiteral("Album: the chosen file is not read (%1)").arg(why));
    else if (bytes.isEmpty())
        Log::write(QStringLiteral("Album: the chosen file is empty"));
    return bytes;
}

} // namespace

AlbumManager *AlbumManager::shared()
{
    if (!g_shared) {
        g_shared = new AlbumManager;
        // shared() may recreate the instance after each reset, but the hook is registered only
        // once.
        static const bool resettable = [] {
            TestHooks::onReset([] {
                delete g_shared;
                g_shared = nullptr;
                g_picker = nullptr;
                g_reader = nullptr;
            });
            return true;
        }();
        Q_UNUSED(resettable);
    }
    return g_shared;
}

AlbumManager::AlbumManager(QObject *parent)
    : QObject(parent), m_worker(new CodeReadWorker(this))
{
}

void AlbumManager::setPicker(Picker picker)
{
    g_picker = std::move(picker);
}

void AlbumManager::setReader(Reader reader)
{
    g_reader = std::move(reader);
}

void AlbumManager::readQRCodeFromAlbum(ViewController *currentController)
{
    // Without a controller, or with its view not loaded, the picker gets no parent window.
    QWidget *window = currentController && currentController->isViewLoaded() ? currentController->view()->window() : nullptr;
    const Picker picker = g_picker ? g_picker : Picker(&fileDialogPicker);
    QPointer<AlbumManager> self(this);
    // The delegate is set after this call returns, so the picker starts on the next turn.
    MainQueue::after(0, this, [self, picker, window = QPointer<QWidget>(window)] {
        picker(window, [self](const QString &path) {
            // The path is handed on in a later turn, and dropped if the manager was deleted while
            // the picker was open.
            if (self)
                MainQueue::after(0, self, [self, path] { self->picked(path); });
        });
    });
}

void AlbumManager::picked(const QString &path)
{
    // Without a delegate the pick is dropped and no read starts.
    if (!m_delegate)
        return;
    if (path.isEmpty()) {
        m_delegate->albumManagerDidCancelPicking(this);
        return;
    }
    const Reader reader = g_reader ? g_reader : Reader([](const QByteArray &file, const CodeReader::StopCheck &stop) {
        return CodeReaderProcess::readFile(file, CodeReader::allTypes(), stop);
    });
    // The task runs on the worker with its stop check, and its list goes to answer, which reports
    // only the first code's text.
    m_worker->start(
        [path, reader](const CodeReader::StopCheck &stop) {
            const QByteArray file = fileBytes(path);
            // An unreadable or empty file, or a stop requested during the read, skips the reader
            // and gives an empty list, which the delegate hears as no code.
            return file.isEmpty() || stop() ? QList<MetadataObject>() : reader(file, stop);
        },
        TimeBudgetSeconds, [this](const QList<MetadataObject> &codes) { answer(codes); });
}

void AlbumManager::answer(const QList<MetadataObject> &codes)
{
    if (!m_delegate)
        return;
    if (codes.isEmpty())
        m_delegate->albumManagerDidFindNoQRCode(this);
    else
        m_delegate->albumManagerDidReadQRCode(this, codes.first().stringValue);
}

void AlbumManager::cancelReading()
{
    m_worker->cancel();
}

bool AlbumManager::isReading() const
{
    return m_worker->isReading();
}

} // namespace platform
