/*
 * Paints a rounded grey search field with a magnifier and hosts a frameless QLineEdit inside it,
 * right of the icon. Text, placeholder and focus pass straight to the line edit; a user's edit
 * goes to the delegate and then to the textChanged signal. Layout and drawing both use fieldRect,
 * so the painted field and the edit line up.
 */
#include "platform/ui/SearchBar.h"

#include "platform/ui/Font.h"
#include "platform/ui/SearchBarDelegate.h"

#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

namespace platform {

namespace {

constexpr double kSideMargin = 8;
constexpr double kFieldHeight = 36;
constexpr double kIconRoom = 28;

} // namespace

SearchBar::SearchBar(const QRectF &frame)
    : View(frame)
    , m_field(new QLineEdit(this))
{
    setAcceptsNativeInput(true);
    setBackgroundColor(QColor(247, 247, 247));
    m_field->setFrame(false);
    m_field->setFont(Font::systemFont(17));
    m_field->setAttribute(Qt::WA_MacShowFocusRect, false);
    // Focus comes from a tap or becomeFirstResponder(), never from the window being shown.
    m_field->setFocusPolicy(Qt::ClickFocus);
    // A transparent edit lets the painted field show through.
    m_field->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; color: black; }"));
    QPointer<SearchBar> self(this);
    // textEdited comes only from the user's edits, so setText() reaches neither the delegate nor
    // the signal; the second self check covers a delegate that destroys the bar.
    connect(m_field, &QLineEdit::textEdited, this, [self](const QString &text) {
        if (!self)
            return;
        if (self->m_delegate)
            self->m_delegate->textDidChange(self, text);
        if (self)
            emit self->textChanged(text);
    });
    // Places the edit now, before any layout pass.
    layoutSubviews();
}

QString SearchBar::text() const { return m_field->text(); }
void SearchBar::setText(const QString &text) { m_field->setText(text); }
QString SearchBar::placeholder() const { return m_field->placeholderText(); }
void SearchBar::setPlaceholder(const QString &placeholder) { m_field->setPlaceholderText(placeholder); }

bool SearchBar::isEditing() const { return m_field->hasFocus(); }

void SearchBar::becomeFirstResponder() { m_field->setFocus(Qt::OtherFocusReason); }

QSizeF SearchBar::sizeThatFits(const QSizeF &size) const
{
    // Any offered width is kept, else the current width; the height is always kHeight.
    return QSizeF(size.width() > 0 ? size.width() : frame().width(), kHeight);
}

QSizeF SearchBar::intrinsicContentSize() const { return QSizeF(-1, kHeight); }

QRectF SearchBar::fieldRect() const
{
    const QSizeF size = frame().size();
    // Example: a 375 x 56 bar gives a field at (8, 10), 359 x 36.
    return QRectF(kSideMargin, (size.height() - kFieldHeight) / 2, qMax(0.0, size.width() - 2 * kSideMargin),
                  kFieldHeight);
}

void SearchBar::layoutSubviews()
{
    View::layoutSubviews();
    const QRectF field = fieldRect();
    // The edit starts 28 points into the field, past the icon, and stops 6 short of its end: 325
    // wide at x 36 in that example.
    m_field->setGeometry(QRectF(field.left() + kIconRoom, field.top(), qMax(0.0, field.width() - kIconRoom - 6),
                                field.height())
                             .toRect());
}

void SearchBar::drawContent(QPainter &painter)
{
    const QRectF field = fieldRect();
    QPainterPath rounded;
    rounded.addRoundedRect(field, 10, 10);
    painter.fillPath(rounded, QColor(118, 118, 128, 30));
    // The magnifier: a ring and its handle.
    const QPointF centre(field.left() + 15, field.center().y() - 1.5);
    QPen pen(QColor(142, 142, 147), 1.8);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(centre, 5.5, 5.5);
    // The handle starts about 5.7 points from the centre, just outside the 5.5 ring, and runs
    // diagonally down-right.
    painter.drawLine(centre + QPointF(4, 4), centre + QPointF(8, 8));
}

} // namespace platform
