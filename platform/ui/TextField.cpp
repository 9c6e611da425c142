#include "platform/ui/TextField.h"

#include "platform/ui/Font.h"

#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>

namespace platform {

TextField::TextField(const QRectF &frame)
    : View(frame)
    , m_edit(new QLineEdit(this))
{
    setAcceptsNativeInput(true);
    m_edit->setFrame(false);
    // Focus comes from a tap or becomeFirstResponder(), never from the window being shown.
    m_edit->setFocusPolicy(Qt::ClickFocus);
    m_edit->setFont(Font::systemFont(17));
    m_edit->setAttribute(Qt::WA_TranslucentBackground);
    m_edit->installEventFilter(this);
    applyPalette();
    connect(m_edit, &QLineEdit::textEdited, this, [this](const QString &text) {
        update();
        emit editingChanged(text);
    });
    connect(m_edit, &QLineEdit::returnPressed, this, &TextField::returnPressed);
}

QString TextField::text() const { return m_edit->text(); }

void TextField::setText(const QString &text)
{
    if (m_edit->text() == text)
        return;
    m_edit->setText(text);
    update();
}

void TextField::typeText(const QString &text)
{
    m_edit->setText(text);
    update();
    emit editingChanged(text);
}

void TextField::setPlaceholder(const QString &placeholder)
{
    m_placeholder = placeholder;
    update();
}

void TextField::setPlaceholderFont(const QFont &font)
{
    m_placeholderFont = font;
    update();
}

void TextField::setPlaceholderColor(const QColor &color)
{
    m_placeholderColor = color;
    update();
}

QFont TextField::font() const { return m_edit->font(); }

void TextField::setFont(const QFont &font)
{
    m_edit->setFont(font);
    update();
    if (superview())
        superview()->setNeedsLayout();
}

void TextField::setTextColor(const QColor &color)
{
    m_textColor = color;
    applyPalette();
}

void TextField::setTextAlignment(TextAlignment alignment)
{
    m_alignment = alignment;
    m_edit->setAlignment(toQtAlignment(alignment) | Qt::AlignVCenter);
    update();
}

void TextField::setSecureTextEntry(bool secure)
{
    m_secure = secure;
    m_edit->setEchoMode(secure ? QLineEdit::Password : QLineEdit::Normal);
}

void TextField::setKeyboardType(KeyboardType type)
{
    m_keyboardType = type;
    Qt::InputMethodHints hints = Qt::ImhNone;
    switch (type) {
    case KeyboardType::NumberPad: hints = Qt::ImhDigitsOnly; break;
    case KeyboardType::DecimalPad: hints = Qt::ImhFormattedNumbersOnly; break;
    case KeyboardType::PhonePad: hints = Qt::ImhDialableCharactersOnly; break;
    case KeyboardType::EmailAddress: hints = Qt::ImhEmailCharactersOnly; break;
    case KeyboardType::URL: hints = Qt::ImhUrlCharactersOnly; break;
    default: break;
    }
    m_edit->setInputMethodHints(hints);
}

bool TextField::isEnabled() const { return m_edit->isEnabled(); }

void TextField::setEnabled(bool enabled) { m_edit->setEnabled(enabled); }

void TextField::setLeftView(View *view)
{
    if (m_leftView == view)
        return;
    delete m_leftView.data();
    m_leftView = view;
    if (view)
        addSubview(view);
    setNeedsLayout();
}

bool TextField::isEditing() const { return m_edit->hasFocus(); }

bool TextField::becomeFirstResponder()
{
    if (!m_edit->isEnabled())
        return false;
    if (!m_edit->hasFocus() && m_shouldBeginEditing && !m_shouldBeginEditing())
        return false;
    m_edit->setFocus(Qt::OtherFocusReason);
    // Off screen a window may not take focus; the field still counts as editing.
    if (!m_edit->hasFocus())
        emit editingDidBegin();
    return true;
}

void TextField::resignFirstResponder()
{
    if (m_edit->hasFocus())
        m_edit->clearFocus();
}

void TextField::applyPalette()
{
    QPalette palette = m_edit->palette();
    palette.setColor(QPalette::Text, m_textColor);
    palette.setColor(QPalette::Base, Qt::transparent);
    m_edit->setPalette(palette);
}

void TextField::layoutSubviews()
{
    View::layoutSubviews();
    double left = 0;
    if (m_leftView) {
        const QSizeF size = m_leftView->frame().size();
        m_leftView->setFrame(QRectF(0, (frame().height() - size.height()) / 2, size.width(), size.height()));
        left = size.width();
    }
    m_edit->setGeometry(QRectF(left, 0, qMax(0.0, frame().width() - left), frame().height()).toAlignedRect());
}

void TextField::touchesEnded(const QPointF &) { becomeFirstResponder(); }

QSizeF TextField::intrinsicContentSize() const
{
    return QSizeF(-1, QFontMetricsF(m_edit->font()).height() + 4);
}

void TextField::drawContent(QPainter &painter)
{
    if (!m_edit->text().isEmpty() || m_placeholder.isEmpty())
        return;
    const QRectF area = QRectF(m_edit->geometry()).adjusted(2, 0, 0, 0);
    const QFont font = placeholderFont();
    painter.setFont(font);
    painter.setPen(m_placeholderColor);
    painter.drawText(area, int(toQtAlignment(m_alignment) | Qt::AlignVCenter) | Qt::TextSingleLine,
                     QFontMetricsF(font).elidedText(m_placeholder, Qt::ElideRight, area.width()));
}

// Tab goes on to the next field of the form (Backtab to the one before), in the window's focus
// chain, which follows the order the fields were made in. Left to Qt, Tab would look for a widget
// taking focus by tab, which a field does not (a field takes it only from a tap), and hand the
// focus to the window itself, where typed text reaches nothing.
bool TextField::moveFocusOnTab(const QKeyEvent &key)
{
    const bool backwards = key.key() == Qt::Key_Backtab || (key.key() == Qt::Key_Tab && key.modifiers() & Qt::ShiftModifier);
    if ((key.key() != Qt::Key_Tab && !backwards) || key.modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        return false;
    auto step = [backwards](QWidget *widget) { return backwards ? widget->previousInFocusChain() : widget->nextInFocusChain(); };
    for (QWidget *widget = step(m_edit); widget && widget != m_edit; widget = step(widget)) {
        auto *field = qobject_cast<TextField *>(widget->parentWidget());
        if (field && widget == field->m_edit && field->m_edit->isVisible() && field->m_edit->isEnabled()
            && field->becomeFirstResponder())
            break;
    }
    // With no other field the focus stays here, where the next typed text still lands.
    return true;
}

bool TextField::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_edit) {
        // A press asks first (the window may have handed the field its focus without a tap); a
        // refused press never reaches the edit and takes the focus away.
        if (event->type() == QEvent::MouseButtonPress && m_shouldBeginEditing && !m_shouldBeginEditing()) {
            m_edit->clearFocus();
            return true;
        }
        if (event->type() == QEvent::KeyPress && moveFocusOnTab(*static_cast<QKeyEvent *>(event)))
            return true;
        if (event->type() == QEvent::FocusIn)
            emit editingDidBegin();
        else if (event->type() == QEvent::FocusOut)
            emit editingDidEnd();
    }
    return View::eventFilter(watched, event);
}

} // namespace platform
