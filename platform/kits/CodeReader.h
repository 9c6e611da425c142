#pragma once

#include "platform/kits/MetadataObject.h"

#include <QImage>

namespace platform {

// Reads the QR and bar codes of a picture (ZXing), in the order the decoder finds them.
class CodeReader
{
public:
    static QList<MetadataObject> read(const QImage &image, const QList<CodeType> &types = allTypes());
    static QList<CodeType> allTypes() { return {CodeType::QR, CodeType::EAN13, CodeType::EAN8, CodeType::Code128}; }
};

} // namespace platform
