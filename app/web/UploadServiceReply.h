#pragma once

#include <QByteArray>
#include <QString>

// One reply of the chunked upload's file service (check file, check chunk, finish chunk,
// complete), read from its raw body: a JSON object (top-level fragments allowed); anything else
// reads as an object without members. A missing or non-text member reads as no text; a text
// member that carries control characters or broken UTF-16 (it would end up in a header or an
// address) is refused as no text, with a log line.
struct UploadServiceReply
{
    bool isObject = false;
    bool isUploaded = false;
    bool isError = false;
    QString host;
    QString uploadId;
    QString filePath;
    QString authorization;
    QString date;

    static UploadServiceReply decode(const QByteArray &body);
};
