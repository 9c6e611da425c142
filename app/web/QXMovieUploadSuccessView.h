#pragma once

#include "platform/ui/View.h"

#include <functional>

namespace platform {
class Button;
}

// A full-screen pop-up telling that a video has been uploaded, shown in the alert window. Made
// from the layout named "QXMovieUploadSuccessView" (loadFromNIB), whose close button calls close().
class QXMovieUploadSuccessView : public platform::View
{
    Q_OBJECT
public:
    explicit QXMovieUploadSuccessView(const QRectF &frame = QRectF());

    // Called by the layout once its controls are in place: the view takes the screen's size.
    void awakeFromNib();
    void show();
    // Hides the alert window at once, then runs closeBlock when one is set.
    void close();

    std::function<void()> closeBlock() const { return m_closeBlock; }
    void setCloseBlock(std::function<void()> block) { m_closeBlock = std::move(block); }
    platform::Button *closeButton() const { return m_closeButton; }
    void setCloseButton(platform::Button *button) { m_closeButton = button; }

private:
    std::function<void()> m_closeBlock;
    platform::Button *m_closeButton = nullptr;
};
