#pragma once

#include "platform/ui/View.h"

#include <QList>
#include <QString>

namespace platform {

class Button;
class Label;
class PickerColumn;
class Window;

// A picker sheet: a dimmed layer over the window with a panel at the bottom that holds a bar
// (cancel button, title, confirm button) and one or more wheel columns. Cancelling hides the
// sheet; what confirming does is the owner's choice (it may keep the sheet up).
class PickerSheet : public View
{
    Q_OBJECT
public:
    PickerSheet(const QString &title, const QString &cancelTitle, const QString &confirmTitle, int columnCount);

    int columnCount() const { return m_columns.size(); }
    PickerColumn *column(int index) const { return m_columns.value(index); }
    // The selected item of every column, in order (empty columns give nothing).
    QStringList selectedItems() const;
    View *panel() const { return m_panel; }
    Label *titleLabel() const { return m_titleLabel; }
    Button *cancelButton() const { return m_cancelButton; }
    Button *confirmButton() const { return m_confirmButton; }

    // Adds the sheet on top of the window (the key window when none is given), covering it.
    void showIn(Window *window, bool animated);
    // Takes the sheet away and frees it.
    void hide(bool animated);
    bool isShowing() const { return superview() != nullptr && !m_hiding; }

    void layoutSubviews() override;

    static constexpr double barHeight() { return 44; }
    static constexpr double wheelHeight() { return 216; }

signals:
    void confirmed();
    void cancelled();

private:
    View *m_panel;
    Label *m_titleLabel;
    Button *m_cancelButton;
    Button *m_confirmButton;
    View *m_barLine;
    QList<PickerColumn *> m_columns;
    bool m_hiding = false;
};

} // namespace platform
