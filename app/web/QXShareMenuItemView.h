#pragma once

#include "app/web/QXShareMenuItem.h"
#include "platform/ui/View.h"

namespace platform {
class Button;
class Label;
}

// One share target: a square image button with the target's title under it. The button and
// the label are made on first use and kept.
class QXShareMenuItemView : public platform::View
{
    Q_OBJECT
public:
    explicit QXShareMenuItemView(const QRectF &frame = QRectF());

    platform::Button *shareItemButton();
    platform::Label *shareItemDesLabel();

    void setup();
    void configureWithShareItem(const QXShareMenuItem &item);
    void itemViewAnimation();

private:
    platform::Button *m_shareItemButton = nullptr;
    platform::Label *m_shareItemDesLabel = nullptr;
};
