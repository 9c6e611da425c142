#pragma once

#include "platform/ui/View.h"

#include <QPointer>
#include <QStringList>
#include <QUrl>
#include <functional>

namespace platform {
class Button;
class ImageView;
class Label;
class Window;
}

// A full-screen share sheet in a window of its own: the image being shared at the top and a
// white panel of targets (WeChat friends, WeChat Moments, QQ friends and, unless hidden, saving
// to the photo album) above a close button. It shares nothing itself: a tapped target's index
// goes to buttonEventBlock. It springs in when made; only the close button (or dismiss())
// takes it away, after which the sheet and its window are deleted.
class QXShareView : public platform::View
{
    Q_OBJECT
public:
    // Builds, lays out and shows the sheet at once.
    QXShareView(bool hideDownload, const QUrl &imageUrl);
    ~QXShareView() override;

    void buttonClicked(platform::Button *button);
    void show();
    void dismiss();

    platform::View *view() const { return m_view; }
    platform::ImageView *shareImageView() const { return m_shareImageView; }
    platform::View *bgView() const { return m_bgView; }
    QUrl imageUrl() const { return m_imageUrl; }
    platform::Label *titleLabel() const { return m_titleLabel; }
    platform::View *lineView() const { return m_lineView; }
    platform::Button *closeButton() const { return m_closeButton; }
    QStringList titleArray() const { return m_titleArray; }
    QStringList imageArray() const { return m_imageArray; }
    // The target buttons in display order.
    QList<platform::Button *> targetButtons() const;

    std::function<void()> finishBlock() const { return m_finishBlock; }
    void setFinishBlock(std::function<void()> block) { m_finishBlock = std::move(block); }
    std::function<void(qint64 index)> buttonEventBlock() const { return m_buttonEventBlock; }
    void setButtonEventBlock(std::function<void(qint64 index)> block) { m_buttonEventBlock = std::move(block); }

private:
    void initSubviews(bool hideDownload);
    void makeTargetButtons(double width, double s);

    platform::Window *m_window = nullptr;
    // The same window, watched as a plain object: its destructor deletes this view among its
    // children, and by then it is no Window any more.
    QPointer<QObject> m_windowObject;
    platform::View *m_view = nullptr;
    platform::ImageView *m_shareImageView = nullptr;
    platform::View *m_bgView = nullptr;
    QUrl m_imageUrl;
    platform::Label *m_titleLabel = nullptr;
    platform::View *m_lineView = nullptr;
    platform::Button *m_closeButton = nullptr;
    QStringList m_titleArray;
    QStringList m_imageArray;
    std::function<void()> m_finishBlock;
    std::function<void(qint64)> m_buttonEventBlock;
};
