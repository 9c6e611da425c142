/*
 * Builds a labelled input form for the sign-in screens and wires up its fields. build lays out a
 * white card of fixed-height rows, each a title and a text field with a separator between rows,
 * and puts a themed button below it. bindFields then copies each field's text into a property of
 * an owner and enables the button only while every field has text. build returns just the root
 * view, so callers reach the fields and the button through their object names.
 */
#include "app/signin/AccountForm.h"

#include "app/ui/UIColorExtension.h"
#include "app/ui/ScreenScale.h"
#include "app/signin/SignInControls.h"
#include "app/signin/ThemeNavigationController.h"
#include "platform/kits/reactive/Reactive.h"
#include "platform/ui/Button.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"

#include <QPointer>

using platform::ConstraintMaker;

namespace AccountForm {

QList<QObject *> build(const QList<Row> &rows, const QString &buttonName, const QString &buttonTitle)
{
    const double w = screenScale();
    // Every size is scaled by screenScale; with a scale of 1 and three rows, the card is 150 tall
    // and the button sits 40 below it.
    const double rowHeight = 50 * w;
    auto *root = new platform::View;
    auto *card = new platform::View;
    card->setBackgroundColor(Qt::white);
    root->addSubview(card);
    card->makeConstraints([&](ConstraintMaker &make) {
        make.left().right().equalTo(root);
        make.top().equalTo(root->mas_safeAreaLayoutGuideTop()).offset(12 * w);
        make.height().equalTo(rowHeight * rows.size());
    });
    for (int i = 0; i < rows.size(); ++i) {
        auto *title = new platform::Label;
        title->setText(rows[i].title);
        title->setFont(platform::Font::systemFont(15));
        title->setTextColor(colorWithHexString(QStringLiteral("#333333")));
        platform::TextField *field = SignInControls::field(rows[i].placeholder, rows[i].secure);
        field->setObjectName(rows[i].fieldName);
        field->setFont(platform::Font::systemFont(15));
        card->addSubview(title);
        card->addSubview(field);
        title->makeConstraints([&](ConstraintMaker &make) {
            make.left().equalTo(card).offset(16 * w);
            // Rows are placed by offset from the card top rather than chained to each other, so
            // row i starts at 50*w*i.
            make.top().equalTo(card).offset(rowHeight * i);
            make.size().equalTo(QSizeF(80 * w, rowHeight));
        });
        field->makeConstraints([&](ConstraintMaker &make) {
            // The field fills the space from the title's right edge to 16*w short of the card's
            // right edge.
            make.left().equalTo(title->mas_right());
            make.right().equalTo(card).offset(-16 * w);
            make.centerY().equalTo(title);
            make.height().equalTo(30 * w);
        });
        // The separator is skipped after the last row, so n rows get n-1 lines.
        if (i + 1 < rows.size()) {
            platform::View *line = SignInControls::line(QColor(228, 228, 228));
            card->addSubview(line);
            line->makeConstraints([&](ConstraintMaker &make) {
                make.left().equalTo(card).offset(16 * w);
                make.right().equalTo(card);
                make.top().equalTo(title->mas_bottom());
                make.height().equalTo(0.5);
            });
        }
    }
    const QSizeF buttonSize(300 * w, 44 * w);
    auto *button = new platform::Button(platform::Button::Type::Custom);
    button->setObjectName(buttonName);
    button->setFrame(QRectF(QPointF(37.5 * w, 0), buttonSize));
    button->setTitle(buttonTitle);
    button->setTitleColor(Qt::white);
    // The disabled state shows a translucent white title, which is what the button shows while
    // bindFields keeps it disabled.
    button->setTitleColor(QColor(255, 255, 255, 150), platform::Control::Disabled);
    button->setTitleFont(platform::Font::systemFont(16));
    button->setBackgroundColor(ThemeNavigationController::themeColor());
    root->addSubview(button);
    button->makeConstraints([&](ConstraintMaker &make) {
        make.centerX().equalTo(root);
        make.top().equalTo(card->mas_bottom()).offset(40 * w);
        make.size().equalTo(buttonSize);
    });
    return {root};
}

void bindFields(QObject *owner, const QList<QPair<platform::TextField *, const char *>> &fields,
                platform::Button *button)
{
    QList<platform::Signal> texts;
    for (const auto &[field, property] : fields) {
        const platform::Signal text = platform::textSignal(field, &platform::TextField::editingChanged);
        // Each field's text is bound to the named property on owner, so the owner sees every edit
        // as it happens.
        platform::bindProperty(text, owner, property);
        texts.append(text);
    }
    const platform::Signal allFilled = platform::Signal::combineLatest(texts, [](const QVariantList &latest) {
        for (const QVariant &text : latest) {
            // An empty text in any field disables the button, and emptying one field after all
            // were filled disables it again.
            if (text.toString().isEmpty())
                return QVariant(false);
        }
        return QVariant(true);
    });
    // The QPointer keeps a late value from reaching a destroyed button.
    QPointer<platform::Button> target(button);
    allFilled.subscribe(button, [target](const QVariant &filled) {
        if (target)
            target->setEnabled(filled.toBool());
    });
}

} // namespace AccountForm
