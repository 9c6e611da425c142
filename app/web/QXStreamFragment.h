#pragma once

#include <QString>
#include <QVariantMap>

// One piece of a file cut by QXFileStreamSeparation.
class QXStreamFragment
{
public:
    QString fragmentId;          // 40 lower-case hex characters (QXFileStreamSeparation::fileKey)
    quint64 fragmentSize = 0;
    quint64 fragementOffset = 0; // the archive key is spelled this way
    bool fragmentStatus = false; // done; nothing sets it yet

    QVariantMap encodeWithCoder() const;
    static QXStreamFragment initWithCoder(const QVariantMap &coder);
};
