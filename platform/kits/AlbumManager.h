#pragma once

#include <QObject>
#include <functional>

class QWidget;

namespace platform {

class AlbumManagerDelegate;
class ViewController;

// Reads a QR or bar code from a picture that the user picks with the desktop's file dialog
// (ZXing). The delegate hears, on the main thread and never inside the call, that the user
// cancelled, the first code's text, or that the picture holds no code (or is no picture).
class AlbumManager : public QObject
{
    Q_OBJECT
public:
    // Shows a picker and calls `chosen` once with the chosen file's path, or an empty text when
    // the user cancelled. The default is the desktop's file dialog over the window.
    using Picker = std::function<void(QWidget *window, std::function<void(const QString &path)> chosen)>;

    static AlbumManager *shared();
    // Replaces the picker (nothing: the desktop's file dialog again).
    static void setPicker(Picker picker);

    AlbumManagerDelegate *delegate() const { return m_delegate; }
    void setDelegate(AlbumManagerDelegate *delegate) { m_delegate = delegate; }

    void readQRCodeFromAlbum(ViewController *currentController);
    // Pictures on this system need no permission.
    bool isPHAuthorization() const { return true; }

private:
    explicit AlbumManager(QObject *parent = nullptr);
    void picked(const QString &path);

    AlbumManagerDelegate *m_delegate = nullptr;
};

} // namespace platform
