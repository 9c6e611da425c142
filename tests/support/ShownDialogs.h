#pragma once

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QStringList>

namespace testsupport {

// While it lives, notes the title of every dialog window the program shows and closes the dialog
// again at once, so that a modal dialog cannot hold up the test that caused it.
class ShownDialogs : public QObject
{
public:
    ShownDialogs() { qApp->installEventFilter(this); }
    ~ShownDialogs() override { qApp->removeEventFilter(this); }
    ShownDialogs(const ShownDialogs &) = delete;
    ShownDialogs &operator=(const ShownDialogs &) = delete;

    QStringList titles;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *dialog = event->type() == QEvent::Show ? qobject_cast<QDialog *>(watched) : nullptr;
        if (dialog && dialog->isWindow()) {
            titles.append(dialog->windowTitle());
            QMetaObject::invokeMethod(dialog, &QDialog::reject, Qt::QueuedConnection);
        }
        return false;
    }
};

} // namespace testsupport
