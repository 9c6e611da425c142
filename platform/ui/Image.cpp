#include "platform/ui/Image.h"

#include "platform/foundation/Log.h"
#include "platform/ui/Screen.h"

#include <QFile>
#include <QPainter>
#include <QSet>
#include <QSvgRenderer>

namespace platform {

namespace {

QImage loadSvg(const QString &path, double scale)
{
    QSvgRenderer renderer(path);
    if (!renderer.isValid())
        return {};
    const QSizeF points = renderer.defaultSize();
    QImage image((points * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    painter.end();
    image.setDevicePixelRatio(scale);
    return image;
}

QImage loadFile(const QString &path, double scale)
{
    if (!QFile::exists(path))
        return {};
    if (path.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive))
        return loadSvg(path, Screen::mainScreen().scale());
    QImage image(path);
    if (!image.isNull())
        image.setDevicePixelRatio(scale);
    return image;
}

} // namespace

QImage Image::named(const QString &name)
{
    if (name.isEmpty())
        return {};
    QString base = name;
    for (const QString &ext : {QStringLiteral(".png"), QStringLiteral(".jpg"), QStringLiteral(".svg")}) {
        if (base.endsWith(ext, Qt::CaseInsensitive)) {
            base.chop(ext.size());
            break;
        }
    }
    if (base.endsWith(QLatin1String("@2x")) || base.endsWith(QLatin1String("@3x")))
        base.chop(3);
    const bool prefersThree = Screen::mainScreen().scale() >= 3;
    struct Candidate { QString suffix; double scale; };
    QList<Candidate> candidates;
    if (prefersThree)
        candidates << Candidate{QStringLiteral("@3x.png"), 3} << Candidate{QStringLiteral("@2x.png"), 2};
    else
        candidates << Candidate{QStringLiteral("@2x.png"), 2} << Candidate{QStringLiteral("@3x.png"), 3};
    candidates << Candidate{QStringLiteral(".png"), 1} << Candidate{QStringLiteral(".svg"), 1}
               << Candidate{QStringLiteral(".jpg"), 1};
    for (const QString &folder : {QStringLiteral(":/"), QStringLiteral(":/images/")}) {
        const QImage exact = loadFile(folder + name, name.contains(QLatin1String("@3x")) ? 3
                                                     : name.contains(QLatin1String("@2x")) ? 2 : 1);
        if (!exact.isNull())
            return exact;
        for (const Candidate &c : std::as_const(candidates)) {
            const QImage image = loadFile(folder + base + c.suffix, c.scale);
            if (!image.isNull())
                return image;
        }
    }
    static QSet<QString> reported;
    if (!reported.contains(name)) {
        reported.insert(name);
        log(QStringLiteral("Image: no image named \"%1\"").arg(name));
    }
    return {};
}

QSizeF Image::pointSize(const QImage &image)
{
    if (image.isNull())
        return QSizeF(0, 0);
    return image.deviceIndependentSize();
}

QImage Image::filled(const QColor &color, const QSizeF &size, double scale)
{
    if (size.width() <= 0 || size.height() <= 0 || scale <= 0)
        return {};
    QImage image((size * scale).toSize().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    image.fill(color.isValid() ? color : QColor(Qt::transparent));
    image.setDevicePixelRatio(scale);
    return image;
}

} // namespace platform
