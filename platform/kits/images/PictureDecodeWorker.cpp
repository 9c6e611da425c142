/*
 * Runs a picture decoding in the code reader's helper through a BudgetedWorker and turns the
 * worker's outcome into this class's own: over budget and refused become a null picture with a
 * reason, and a finished run a picture or NoPicture depending on whether the helper's picture is
 * null.
 */
#include "platform/kits/images/PictureDecodeWorker.h"

#include "platform/kits/scanning/BudgetedWorker.h"
#include "platform/kits/scanning/CodeReaderProcess.h"

namespace platform {

namespace {

// What a decoding on the worker answers: the picture or why there is none.
struct Decoded
{
    QImage picture;
    QString why;
};

} // namespace

PictureDecodeWorker::PictureDecodeWorker(QObject *parent)
    : QObject(parent), m_worker(new BudgetedWorker(QStringLiteral("Picture decoding"), this))
{
}

PictureDecodeWorker::~PictureDecodeWorker() = default;

void PictureDecodeWorker::start(const QByteArray &file, const PictureBounds &bounds, Done done)
{
    m_worker->start(
        [file, bounds](const BudgetedWorker::StopCheck &stop) {
            // The picture and the helper's reason travel together in one QVariant, the worker's
            // only result.
            Decoded decoded;
            // The worker's stop check is handed on to the helper's decoding.
            decoded.picture = CodeReaderProcess::decode(file, bounds, stop, &decoded.why);
            return QVariant::fromValue(decoded);
        },
        TimeBudgetSeconds,
        [done = std::move(done)](const QVariant &result, BudgetedWorker::Outcome outcome) {
            if (!done)
                return;
            switch (outcome) {
            case BudgetedWorker::Outcome::OverBudget:
                done(QImage(), Outcome::OverBudget, QStringLiteral("not decoded within %1 s").arg(TimeBudgetSeconds));
                return;
            case BudgetedWorker::Outcome::Refused:
                done(QImage(), Outcome::Refused, QStringLiteral("too many pictures are being decoded"));
                return;
            case BudgetedWorker::Outcome::Finished:
                break;
            }
            const Decoded decoded = result.value<Decoded>();
            // A finished run with a null picture is NoPicture, and the helper's reason goes with
            // it to the caller.
            done(decoded.picture, decoded.picture.isNull() ? Outcome::NoPicture : Outcome::Decoded, decoded.why);
        });
}

void PictureDecodeWorker::cancel()
{
    m_worker->cancel();
}

bool PictureDecodeWorker::isDecoding() const
{
    return m_worker->isWorking();
}

} // namespace platform
