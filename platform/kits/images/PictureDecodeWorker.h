#pragma once

#include "platform/kits/images/PictureDecoder.h"

#include <QImage>
#include <QObject>
#include <functional>

namespace platform {

class BudgetedWorker;

// Decodes a picture from outside (a download, a cached copy of one) in the code reader's helper
// process (CodeReaderProcess::decode), from a worker thread under a time budget on the platform
// clock (BudgetedWorker), one at a time: a picture that keeps its decoder busy is given up on at
// the budget and its decoding really ends, and the main thread never waits on one.
class PictureDecodeWorker : public QObject
{
    Q_OBJECT
public:
    enum class Outcome { Decoded, NoPicture, OverBudget, Refused };
    // The picture, or a null one with the reason (logged by the caller).
    using Done = std::function<void(const QImage &picture, Outcome outcome, const QString &why)>;

    static constexpr double TimeBudgetSeconds = 10;

    explicit PictureDecodeWorker(QObject *parent = nullptr);
    // Cancels the decoding in progress.
    ~PictureDecodeWorker() override;

    // Starts decoding, cancelling the one in progress. `done` is called once, on the main thread
    // and after this call has returned, unless the decoding is cancelled first.
    void start(const QByteArray &file, const PictureBounds &bounds, Done done);
    void cancel();
    bool isDecoding() const;

private:
    BudgetedWorker *m_worker = nullptr;
};

} // namespace platform
