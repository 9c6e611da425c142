// Draws the project's own SVG artwork into PNG files for the resources that must be raster
// pictures:   svg-png IN.svg OUT.png   (the picture gets the SVG's own width and height)
// The text in the artwork needs the CJK fonts that scripts/setup installs.
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QTextStream>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList arguments = QGuiApplication::arguments();
    if (arguments.size() != 3) {
        QTextStream(stderr) << "usage: svg-png IN.svg OUT.png\n";
        return 2;
    }
    QSvgRenderer renderer(arguments.at(1));
    if (!renderer.isValid() || renderer.defaultSize().isEmpty()) {
        QTextStream(stderr) << "svg-png: not a drawable SVG: " << arguments.at(1) << '\n';
        return 1;
    }
    // Opaque artwork: no alpha channel, so the file stays small.
    QImage picture(renderer.defaultSize(), QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    renderer.render(&painter);
    painter.end();
    if (!picture.save(arguments.at(2), "PNG", 9)) {
        QTextStream(stderr) << "svg-png: cannot write " << arguments.at(2) << '\n';
        return 1;
    }
    return 0;
}
