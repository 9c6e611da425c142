#pragma once

#include "platform/kits/images/PictureDecoder.h"
#include "platform/kits/scanning/MetadataObject.h"

#include <QImage>
#include <functional>

namespace platform {

// Reads the one QR or bar code that a picture holds (ZXing). Where a picture shows several, the
// answer is the largest symbol, and among symbols of about that size the one nearest the centre;
// a bar code whose check digit is wrong is no answer. Pictures larger than the pixel budget are
// scaled down first. The answer holds one code or none.
//
// Reading runs on the caller's thread and can take long on hostile pictures, and ZXing cannot be
// interrupted inside a pass: the program reads in a helper process (CodeReaderProcess) that is
// killed when the time budget runs out. `stop` is asked between passes; once it answers true the
// read gives up with no code.
class CodeReader
{
public:
    using StopCheck = std::function<bool()>;

    static constexpr qint64 PixelBudget = 2'000'000;
    // The largest picture decoded at all, in pixels.
    static constexpr qint64 MostPicturePixels = PictureDecoder::MostPixels;

    static QList<MetadataObject> read(const QImage &image, const QList<CodeType> &types = allTypes(),
                                      const StopCheck &stop = {});
    static QList<CodeType> allTypes() { return {CodeType::QR, CodeType::EAN13, CodeType::EAN8, CodeType::Code128}; }
    // The picture that an image file's bytes hold, turned upright and decoded at most at the pixel
    // budget where the format allows. Null, with the reason, for bytes that are no picture and for
    // a picture whose size cannot be read or is larger than MostPicturePixels, which is refused
    // before any of it is decoded.
    static QImage pictureOf(const QByteArray &file, QString *why);
    // The picture within the pixel budget, with the same proportions.
    static QImage withinPixelBudget(const QImage &image);
    // The size within the pixel budget for a picture of the size.
    static QSize sizeWithinPixelBudget(const QSize &size);
    // Whether an EAN-13 or EAN-8 text is all digits and ends in the check digit of the others
    // (ZXing checks it too; a misread that slipped past it must not reach the user). Other
    // kinds carry no such digit: true.
    static bool hasValidCheckDigit(CodeType type, const QString &text);
};

} // namespace platform
