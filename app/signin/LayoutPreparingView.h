#pragma once

#include "platform/ui/View.h"

#include <functional>

// A root view whose owner brings its constraints up to date before each layout pass: constraints
// that depend on what a subview shows (a title that may take one line or two) follow it in the
// same pass.
class LayoutPreparingView : public platform::View
{
    Q_OBJECT
public:
    LayoutPreparingView(const QRectF &frame, std::function<void()> prepare);

    void layoutSubviews() override;

private:
    std::function<void()> m_prepare;
};
