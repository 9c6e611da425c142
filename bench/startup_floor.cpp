// The floor of the start-up figure: an empty Qt window with one CJK label, the least a window
// of this program can show. Writes "first frame painted" to standard error once its first paint
// pass is over (the label painted and the frame handed to the screen), as the program does.
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <QWidget>
#include <cstdio>

namespace {

const QEvent::Type kFirstFramePainted = QEvent::Type(QEvent::registerEventType());

class FloorWindow : public QWidget
{
protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter(this).fillRect(rect(), Qt::white);
        // Delivered right after this paint pass, as the program's window does it.
        if (!m_due) {
            m_due = true;
            QCoreApplication::postEvent(this, new QEvent(kFirstFramePainted), Qt::HighEventPriority);
        }
    }

    bool event(QEvent *event) override
    {
        if (event->type() != kFirstFramePainted)
            return QWidget::event(event);
        std::fputs("first frame painted\n", stderr);
        std::fflush(stderr);
        return true;
    }

private:
    bool m_due = false;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    FloorWindow window;
    window.resize(375, 812);
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(new QLabel(QStringLiteral("选择学校")));
    window.show();
    return QApplication::exec();
}
