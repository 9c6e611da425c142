/*
 * Resolves image names to files among the Qt resources and loads them with the device pixel ratio
 * that gives the right size in points. candidatesFor turns a name into an ordered list of paths,
 * each with a scale. named loads them in turn until one gives a non-null image, and svgPathNamed
 * stops at the first path that exists and returns it only if it is an SVG, so both follow the same
 * order. drawn and filled make images in code.
 */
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
    // The pixel size is the SVG's default size times the scale, so the image's point size stays
    // the default size.
    return Image::drawn(renderer, (QSizeF(renderer.defaultSize()) * scale).toSize(), scale);
}

bool isSvg(const QString &path)
{
    return path.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive);
}

QImage loadFile(const QString &path, double scale)
{
    if (!QFile::exists(path))
        return {};
    if (isSvg(path))
        return loadSvg(path, Screen::mainScreen().scale());
    QImage image(path);
    if (!image.isNull())
        image.setDevicePixelRatio(scale);
    return image;
}

struct Candidate
{
    QString path;
    double scale;
};

// The files an image name may stand for, in the order they are tried.
QList<Candidate> candidatesFor(const QString &name)
{
    QString base = name;
    // Only the first matching extension is removed, then at most one "@2x" or "@3x".
    for (const QString &ext : {QStringLiteral(".png"), QStringLiteral(".jpg"), QStringLiteral(".svg")}) {
        if (base.endsWith(ext, Qt::CaseInsensitive)) {
            base.chop(ext.size());
            break;
        }
    }
    if (base.endsWith(QLatin1String("@2x")) || base.endsWith(QLatin1String("@3x")))
        base.chop(3);
    const bool prefersThree = Screen::mainScreen().scale() >= 3;
    struct Suffix { QString text; double scale; };
    QList<Suffix> suffixes;
    if (prefersThree)
        suffixes << Suffix{QStringLiteral("@3x.png"), 3} << Suffix{QStringLiteral("@2x.png"), 2};
    else
        suffixes << Suffix{QStringLiteral("@2x.png"), 2} << Suffix{QStringLiteral("@3x.png"), 3};
    suffixes << Suffix{QStringLiteral(".png"), 1} << Suffix{QStringLiteral(".svg"), 1} << Suffix{QStringLiteral(".jpg"), 1};
    QList<Candidate> candidates;
    // Every candidate under ":/" is tried before any under ":/images/".
    for (const QString &folder : {QStringLiteral(":/"), QStringLiteral(":/images/")}) {
        // The name as given comes first, with its scale read from any "@3x" or "@2x" in it.
        candidates.append({folder + name, name.contains(QLatin1String("@3x")) ? 3.0
                                          : name.contains(QLatin1String("@2x")) ? 2.0 : 1.0});
        for (const Suffix &suffix : std::as_const(suffixes))
            candidates.append({folder + base + suffix.text, suffix.scale});
    }
    return candidates;
}

} // namespace

QImage Image::named(const QString &name)
{
    if (name.isEmpty())
        return {};
    for (const Candidate &candidate : candidatesFor(name)) {
        const QImage image = loadFile(candidate.path, candidate.scale);
        if (!image.isNull())
            return image;
    }
    // The set lives for the whole process, so each missing name is logged once.
    static QSet<QString> reported;
    if (!reported.contains(name)) {
        reported.insert(name);
        log(QStringLiteral("Image: no image named \"%1\"").arg(name));
    }
    return {};
}

QString Image::svgPathNamed(const QString &name)
{
    if (name.isEmpty())
        return {};
    for (const Candidate &candidate : candidatesFor(name)) {
        // The first file that exists decides, so an existing PNG earlier in the order hides a
        // later SVG of the same name.
        if (QFile::exists(candidate.path))
            return isSvg(candidate.path) ? candidate.path : QString();
    }
    return {};
}

QImage Image::drawn(QSvgRenderer &renderer, const QSize &pixels, double ratio)
{
    // An empty pixel size gives a null image, and nothing is drawn.
    if (pixels.isEmpty())
        return {};
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    // The image starts transparent, so parts the SVG leaves unpainted stay see-through.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    // The painter is ended before the ratio is set and the image is returned.
    painter.end();
    image.setDevicePixelRatio(ratio);
    return image;
}

QSizeF Image::pointSize(const QImage &image)
{
    if (image.isNull())
        return QSizeF(0, 0);
    // The size in points is the pixel size divided by the device pixel ratio.
    return image.deviceIndependentSize();
}

QImage Image::filled(const QColor &color, const QSizeF &size, double scale)
{
    if (size.width() <= 0 || size.height() <= 0 || scale <= 0)
        return {};
    // Example: 10.3 by 4 points at scale 2 gives 20.6 by 8, which rounds to 21 by 8 pixels; a size
    // that rounds to zero still gets one pixel.
    QImage image((size * scale).toSize().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    // An invalid colour gives a transparent image.
    image.fill(color.isValid() ? color : QColor(Qt::transparent));
    image.setDevicePixelRatio(scale);
    return image;
}

} // namespace platform
