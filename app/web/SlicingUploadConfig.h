#pragma once

#include <QString>

// What the caller tells the chunked upload: the file service's address and request paths, and
// the two values the check-file request carries. The other fields are kept for callers; the
// upload reads none of them (its parts are always 524288 bytes).
struct SlicingUploadConfig
{
    QString siteURl;                 // every request address is siteURl followed by one path
    QString upload_server;           // finish-chunk path
    QString checkFile_server;
    QString checkChunk_server;
    QString complete_upload_server;
    bool isVideoSelect = false;
    bool isCameraSelect = false;
    bool isFileSelect = false;
    qint64 fileNumLimit = 0;
    QString upfileType;
    double maxFileSingleSizeLimit = 0;
    double chunkSize = 0;
    QString column_key;
    QString uploadType;
    QString themeColor;
};
