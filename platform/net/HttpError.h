#pragma once

#include <QString>
#include <QtGlobal>

namespace platform {

// A failed HTTP exchange, with the phone's negative error codes. code 0 means no error.
struct HttpError
{
    enum Code : qint64 {
        None = 0,
        Unknown = -1,
        Cancelled = -999,
        BadURL = -1000,
        TimedOut = -1001,
        UnsupportedURL = -1002,
        CannotFindHost = -1003,
        CannotConnectToHost = -1004,
        NetworkConnectionLost = -1005,
        NotConnectedToInternet = -1009,
        BadServerResponse = -1011,          // status outside the acceptable range
        DataLengthExceedsMaximum = -1103,   // body larger than the client's limit
        CannotDecodeContentData = -1016,    // content type not acceptable
        SecureConnectionFailed = -1200,
    };

    qint64 code = None;
    QString description;

    bool isError() const { return code != None; }
};

} // namespace platform
