#pragma once

#include <QList>
#include <QString>

namespace platform {

// The kinds of code the scanner reads.
enum class CodeType { QR, EAN13, EAN8, Code128 };

// A code found in a picture: its kind and its text.
struct MetadataObject
{
    CodeType type = CodeType::QR;
    QString stringValue;

    bool operator==(const MetadataObject &other) const = default;
};

QString codeTypeName(CodeType type);

} // namespace platform
