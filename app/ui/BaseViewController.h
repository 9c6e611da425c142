#pragma once

#include "app/ui/ErrorView.h"
#include "platform/ui/ViewController.h"

#include <QPointer>
#include <functional>

namespace platform {
class Button;
}

// The common screen: pale-blue background, white navigation titles, an image back button that
// pops or dismisses the screen, and a full-screen error view with a refresh button.
class BaseViewController : public platform::ViewController
{
    Q_OBJECT
public:
    explicit BaseViewController(QObject *parent = nullptr);
    ~BaseViewController() override;

    ErrorView *errorView() const { return m_errorView; }
    void setErrorView(ErrorView *view);

    void viewDidLoad() override;
    void confitNavTitle();
    void setupBackItem();
    // Pops the screen (without animation) when it lies above another one in a navigation stack,
    // else dismisses it (animated).
    virtual void back();

    // A 40 x 40 image button as the left (right) bar item, its content shifted 20 points toward
    // the screen edge; each tap runs the action.
    platform::Button *setButtonWithImgName(const QString &imgName, const QString &overlayImgName,
                                           const QString &title, const std::function<void()> &action,
                                           bool isLeft);
    platform::Button *resetButton(platform::Button *button, const QString &img, const QString &highlightImg,
                                  const QString &overlayImgName, const QString &title);

    void showErrorView();
    void hideErrorView();
    virtual void errorViewButtonDidPress();

private:
    QPointer<ErrorView> m_errorView;
};
