#pragma once

#include "platform/ui/View.h"

#include <functional>

namespace platform {
class Button;
class Label;
}

// The forgot-password notice: a dimmed overlay with a small panel telling the user to ask the
// school's administrating teacher for a new password, closed only by its one button.
class AlertView : public platform::View
{
    Q_OBJECT
public:
    explicit AlertView(const QRectF &frame);

    std::function<void()> closeBlock() const { return m_closeBlock; }
    void setCloseBlock(std::function<void()> block) { m_closeBlock = std::move(block); }

    platform::View *panel() const { return m_panel; }
    platform::Label *messageLabel() const { return m_message; }
    platform::View *line() const { return m_line; }
    platform::Button *button() const { return m_button; }

    // The button's action.
    void colseView();

private:
    void initSubviews();

    std::function<void()> m_closeBlock;
    platform::View *m_panel = nullptr;
    platform::Label *m_message = nullptr;
    platform::View *m_line = nullptr;
    platform::Button *m_button = nullptr;
};
