#pragma once

#include "platform/ui/TextAlignment.h"
#include "platform/ui/View.h"

#include <QFont>
#include <QPointer>
#include <functional>
#include <optional>

class QKeyEvent;
class QLineEdit;

namespace platform {

// A one-line text input: text, placeholder with its own font and colour, secure entry, a
// keyboard type hint and a left view. Editing is real Qt input (a line edit inside the view);
// editingChanged() follows every change by the user or by setText(), editingDidEnd() the loss
// of focus, and returnPressed() the return key. Tab and Backtab move to the next and previous
// field of the window.
class TextField : public View
{
    Q_OBJECT
public:
    enum class KeyboardType { Default = 0, NumbersAndPunctuation = 2, URL = 3, NumberPad = 4,
                              PhonePad = 5, EmailAddress = 7, DecimalPad = 8 };

    explicit TextField(const QRectF &frame = QRectF());

    QString text() const;
    void setText(const QString &text);
    QString placeholder() const { return m_placeholder; }
    void setPlaceholder(const QString &placeholder);
    // The field's font unless a placeholder font was set.
    QFont placeholderFont() const { return m_placeholderFont.value_or(font()); }
    void setPlaceholderFont(const QFont &font);
    QColor placeholderColor() const { return m_placeholderColor; }
    void setPlaceholderColor(const QColor &color);
    QFont font() const;
    void setFont(const QFont &font);
    QColor textColor() const { return m_textColor; }
    void setTextColor(const QColor &color);
    TextAlignment textAlignment() const { return m_alignment; }
    void setTextAlignment(TextAlignment alignment);
    bool isSecureTextEntry() const { return m_secure; }
    void setSecureTextEntry(bool secure);
    KeyboardType keyboardType() const { return m_keyboardType; }
    void setKeyboardType(KeyboardType type);
    bool isEnabled() const;
    void setEnabled(bool enabled);
    // A view shown at the left end (the field owns it).
    View *leftView() const { return m_leftView; }
    void setLeftView(View *view);

    bool isEditing() const;
    // Asked each time editing is about to begin (a tap, becomeFirstResponder()); answering false
    // keeps the field from editing, so that a tap can open something else instead.
    void setShouldBeginEditing(std::function<bool()> ask) { m_shouldBeginEditing = std::move(ask); }
    bool becomeFirstResponder();
    void resignFirstResponder();

    // Typing by the user (tests): replaces the text as a user's edit would, with its signals.
    void typeText(const QString &text);

    void layoutSubviews() override;
    void touchesEnded(const QPointF &point) override;
    bool handlesTouches() const override { return true; }
    QSizeF intrinsicContentSize() const override;

signals:
    void editingDidBegin();
    void editingChanged(const QString &text);
    void editingDidEnd();
    void returnPressed();

protected:
    void drawContent(QPainter &painter) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void applyPalette();
    bool moveFocusOnTab(const QKeyEvent &key);

    QLineEdit *m_edit;
    QString m_placeholder;
    std::optional<QFont> m_placeholderFont; // unset: the field's font
    QColor m_placeholderColor = QColor(199, 199, 205);
    QColor m_textColor = Qt::black;
    TextAlignment m_alignment = TextAlignment::Left;
    bool m_secure = false;
    KeyboardType m_keyboardType = KeyboardType::Default;
    QPointer<View> m_leftView;
    std::function<bool()> m_shouldBeginEditing;
};

} // namespace platform
