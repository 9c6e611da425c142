#pragma once

#include "platform/kits/scanning/CodeReader.h"

#include <QObject>
#include <functional>

class QWidget;

namespace platform {

class AlbumManagerDelegate;
class CodeReadWorker;
class ViewController;

// Reads a QR or bar code from a picture that the user picks with the desktop's file dialog
// (ZXing). The delegate hears, on the main thread and never inside the call, that the user
// cancelled, the code's text, or that the picture holds no code (or is no picture, or could not
// be read within the time budget). The file is read on a worker (CodeReadWorker) and handed to
// the code reader's helper process, which decodes the picture there, where the time budget can
// end a decoding that a crafted file would keep going for minutes.
class AlbumManager : public QObject
{
    Q_OBJECT
public:
    // Shows a picker and calls `chosen` once with the chosen file's path, or an empty text when
    // the user cancelled. The default is the desktop's file dialog over the window.
    using Picker = std::function<void(QWidget *window, std::function<void(const QString &path)> chosen)>;
    // Reads the code of the picture that a file's bytes hold, on the worker. The default is
    // CodeReaderProcess::readFile.
    using Reader = std::function<QList<MetadataObject>(const QByteArray &file, const CodeReader::StopCheck &stop)>;

    static constexpr double TimeBudgetSeconds = 10;

    static AlbumManager *shared();
    // Replaces the picker (nothing: the desktop's file dialog again).
    static void setPicker(Picker picker);
    // Replaces the reader (nothing: CodeReaderProcess::readFile again).
    static void setReader(Reader reader);

    AlbumManagerDelegate *delegate() const { return m_delegate; }
    void setDelegate(AlbumManagerDelegate *delegate) { m_delegate = delegate; }

    void readQRCodeFromAlbum(ViewController *currentController);
    // Drops the read in progress: the delegate hears nothing of it.
    void cancelReading();
    bool isReading() const;
    // Pictures on this system need no permission.
    bool isPHAuthorization() const { return true; }

private:
    explicit AlbumManager(QObject *parent = nullptr);
    void picked(const QString &path);

    void answer(const QList<MetadataObject> &codes);

    AlbumManagerDelegate *m_delegate = nullptr;
    CodeReadWorker *m_worker = nullptr;
};

} // namespace platform
