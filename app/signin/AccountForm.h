#pragma once

#include <QList>
#include <QObject>
#include <QPair>
#include <QString>

namespace platform {
class Button;
class TextField;
}

// The forms of the account screens (activation, account setting): their layouts, titled white
// rows with one text field each and a wide submit button under them, every control named after
// the screen's outlet for it; and the binding of the fields to the screen.
namespace AccountForm {

struct Row
{
    QString fieldName;
    QString title;
    QString placeholder;
    bool secure = false;
};

// The top-level view of such a layout. The button is given its designed frame as well, so that
// its size is known before the first layout pass.
QList<QObject *> build(const QList<Row> &rows, const QString &buttonName, const QString &buttonTitle);

// Each field's text goes to the owner's property of that name at once and after every edit; the
// button is enabled exactly while every field holds at least one character.
void bindFields(QObject *owner, const QList<QPair<platform::TextField *, const char *>> &fields,
                platform::Button *button);

} // namespace AccountForm
