/*
 * Runs each location request as a Request object parented to the manager. start() checks privacy,
 * then reads either the system position source or an NMEA file. located() keeps the first position
 * and may start an HTTP reverse lookup. Every path ends in finish(), which the m_done flag lets
 * run only once. Errors found inside start() are posted rather than reported at once, so the
 * completion never runs inside requestLocation().
 */
#include "platform/kits/location/LocationManager.h"

#include "platform/foundation/GlobalQueue.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/MainQueue.h"
#include "platform/foundation/RegularFile.h"
#include "platform/kits/location/LocationError.h"
#include "platform/kits/location/LocationService.h"
#include "platform/kits/location/NmeaReader.h"
#include "platform/net/HttpClient.h"

#include <QFile>
#include <QGeoPositionInfoSource>
#include <QHostAddress>
#include <QPointer>
#include <QUrl>
#include <cmath>

namespace platform {

namespace {

// Sources that do not know their accuracy give NaN for it.
Location locationOf(const QGeoPositionInfo &info)
{
    Location location;
    location.latitude = info.coordinate().latitude();
    location.longitude = info.coordinate().longitude();
    // A NaN or negative accuracy leaves the default -1 (unknown), so a Location never holds NaN.
    const double accuracy = info.attribute(QGeoPositionInfo::HorizontalAccuracy);
    if (std::isfinite(accuracy) && accuracy >= 0)
        location.horizontalAccuracy = accuracy;
    location.timestamp = info.timestamp();
    return location;
}

// With secure transport on, addresses go over https only; the machine itself is trusted.
bool isAllowedEndpoint(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return false;
    if (scheme == QLatin1String("https") || !LocationService::isSecureTransportEnabled())
        return true;
    return url.host() == QLatin1String("localhost") || QHostAddress(url.host()).isLoopback();
}

} // namespace

// One request: a position, then (when asked) its address; ends by calling the completion once
// and deleting itself.
class LocationManager::Request : public QObject
{
public:
    // Parented to the manager, so the request is destroyed with it; m_manager is a QPointer that
    // reads null after that.
    Request(LocationManager *manager, bool withReGeocode, Completion completion)
        : QObject(manager), m_manager(manager), m_withReGeocode(withReGeocode), m_completion(std::move(completion))
    {
    }

    void start()
    {
        // Checked on every request, so consent reported later lets later requests locate.
        if (!LocationService::isPrivacyAgreed()) {
            failLater(LocationError::make(LocationError::PrivacyNotAgreed));
            return;
        }
        const QString name = m_manager->positionSource();
        // Any text other than empty or SystemSource is taken as a file path.
        if (name.isEmpty() || name == SystemSource)
            startSystemSource();
        else
            readNmeaFile(name);
    }

private:
    void startTimeout()
    {
        // The token is cleared before finish() so that cancelTimeout() does not cancel a timer
        // that has already fired.
        m_timeout = MainQueue::after(m_manager->locationTimeout(), this, [this] {
            m_timeout = 0;
            finish(std::nullopt, LocationError::make(LocationError::TimeOut));
        });
    }

    void startSystemSource()
    {
        m_source = QGeoPositionInfoSource::createDefaultSource(this);
        if (!m_source) {
            failLater(LocationError::make(LocationError::LocateFailed, QStringLiteral("no position source on this system")));
            return;
        }
        // A desired accuracy under 100 metres asks for satellite positioning; this includes
        // DesiredAccuracyBest (-1). The default of 100 leaves the choice to the source.
        if (m_manager->desiredAccuracy() < 100)
            m_source->setPreferredPositioningMethods(QGeoPositionInfoSource::SatellitePositioningMethods);
        // The connection is queued, so a source that emits during requestUpdate() still answers
        // after start() has returned. An invalid fix is ignored and the request keeps waiting.
        connect(m_source, &QGeoPositionInfoSource::positionUpdated, this,
                [this](const QGeoPositionInfo &info) {
                    if (info.isValid())
                        located(locationOf(info));
                },
                Qt::QueuedConnection);
        connect(m_source, &QGeoPositionInfoSource::errorOccurred, this,
                [this](QGeoPositionInfoSource::Error error) { locateFailed(error); }, Qt::QueuedConnection);
        // For example, a 10-second locationTimeout gives the source 11000 ms.
        startTimeout();
        // The source's own limit lies beyond ours, so the platform clock decides.
        m_source->requestUpdate(int((m_manager->locationTimeout() + 1) * 1000));
    }

    // The file's first valid fix answers at once, as a receiver that has one would. A file
    // without one is a receiver that never gets a fix: the request times out. The time-out runs
    // from the start; the file is read on a worker, bounded, and only a regular file is read (a
    // named pipe would block its open, and it or a device its read, for good).
    void readNmeaFile(const QString &path)
    {
        // Started before the file is opened, so the worker's reading counts against the same limit
        // as the system source.
        startTimeout();
        // Shared with the worker lambda, which holds the file for as long as that lambda lives.
        auto file = std::make_shared<QFile>();
        QString why;
        if (!RegularFile::open(*file, path, &why)) {
            Log::write(QStringLiteral("Location: the NMEA file is not read (%1)").arg(why));
            failLater(LocationError::make(LocationError::LocateFailed, QStringLiteral("cannot read the NMEA file")));
            return;
        }
        GlobalQueue::asyncThen(this, [file] {
            NmeaReader reader;
            std::optional<Location> fix = reader.read(*file);
            file->close();
            logReading(reader, fix);
            return fix;
        }, [this](const std::optional<Location> &fix) {
            // A file with no fix does nothing here, so the pending timeout ends the request with
            // TimeOut.
            if (fix)
                located(*fix);
        });
    }

    // Static, and it reads only its arguments, because it runs on the worker thread.
    static void logReading(const NmeaReader &reader, const std::optional<Location> &fix)
    {
        if (reader.refusedLines() > 0)
            Log::write(QStringLiteral("Location: NMEA file: skipped %1 of its lines (no sentence, wrong checksum or too long)")
                           .arg(reader.refusedLines()));
        if (reader.stoppedAtLimit())
            Log::write(QStringLiteral("Location: the NMEA file holds no valid fix in its first %1 bytes; the rest is not read")
                           .arg(NmeaReader::MostBytesWithoutFix));
        else if (!fix)
            Log::write(QStringLiteral("Location: the NMEA file holds no valid fix"));
    }

    void located(const Location &location)
    {
        // Positions that arrive after the end, or after the first one, are dropped, so repeated
        // updates cannot start a second lookup.
        if (m_done || m_location)
            return;
        cancelTimeout();
        m_location = location;
        if (m_source)
            m_source->stopUpdates();
        if (m_withReGeocode)
            reverseGeocode();
        else
            finish(std::nullopt, std::nullopt);
    }

    void locateFailed(QGeoPositionInfoSource::Error error)
    {
        // NoError is not a failure. Errors that come after a position was taken are ignored, so
        // the address step alone decides the outcome.
        if (m_done || m_location || error == QGeoPositionInfoSource::NoError)
            return;
        cancelTimeout();
        finish(std::nullopt, LocationError::make(LocationError::LocateFailed,
                                                 QStringLiteral("position source error %1").arg(int(error))));
    }

    void reverseGeocode()
    {
        const QUrl endpoint(m_manager->reverseGeocodingURL());
        // An empty or malformed endpoint ends with BadURL. finish() still hands the position that
        // was found to the completion.
        if (!isAllowedEndpoint(endpoint)) {
            finish(std::nullopt, LocationError::make(LocationError::BadURL, QStringLiteral("reverse-geocoding endpoint")));
            return;
        }
        // A child of the request, so it is deleted together with the request.
        auto *client = new HttpClient(this);
        client->setTimeoutInterval(m_manager->reGeocodeTimeout());
        client->setMaximumBodySize(ReGeocode::MaximumReplyBytes);
        // Coordinates are sent with six decimals; for example, 31.2304 is sent as 31.230400.
        const QVariantMap parameters{
            {QStringLiteral("format"), QStringLiteral("jsonv2")},
            {QStringLiteral("lat"), QString::number(m_location->latitude, 'f', 6)},
            {QStringLiteral("lon"), QString::number(m_location->longitude, 'f', 6)},
            {QStringLiteral("accept-language"), QStringLiteral("zh-CN")},
        };
        client->GET(endpoint.toString(), parameters, [this](const HttpResponse &response, const HttpError &error) {
            if (error.isError()) {
                // Timeouts and connection failures keep their own codes. Every other HTTP error
                // becomes ReGeocodeFailed, and an oversized reply gets a detail that names the
                // byte limit.
                const auto code = error.code == HttpError::TimedOut          ? LocationError::TimeOut
                                  : error.code == HttpError::CannotConnectToHost ? LocationError::CannotConnectToHost
                                                                                 : LocationError::ReGeocodeFailed;
                const QString detail = error.code == HttpError::DataLengthExceedsMaximum
                                           ? QStringLiteral("the reply exceeds %1 bytes").arg(ReGeocode::MaximumReplyBytes)
                                           : error.description;
                finish(std::nullopt, LocationError::make(code, detail));
                return;
            }
            // A reply that parses but names no address also fails; the location still reaches the
            // completion.
            const std::optional<ReGeocode> found = ReGeocode::fromOpenGeocoderJson(response.body);
            if (!found) {
                finish(std::nullopt, LocationError::make(LocationError::ReGeocodeFailed, QStringLiteral("the reply names no address")));
                return;
            }
            finish(found, std::nullopt);
        });
    }

    // Posted with zero delay, so the completion runs only after start() and requestLocation() have
    // returned.
    void failLater(const Error &error)
    {
        MainQueue::after(0, this, [this, error] { finish(std::nullopt, error); });
    }

    void cancelTimeout()
    {
        if (m_timeout)
            MainQueue::cancel(m_timeout);
        m_timeout = 0;
    }

    // The timeout, the source and the HTTP reply can all end up here; m_done drops every call
    // after the first.
    void finish(const std::optional<ReGeocode> &regeocode, const std::optional<Error> &error)
    {
        if (m_done)
            return;
        m_done = true;
        cancelTimeout();
        if (m_source)
            m_source->stopUpdates();
        if (error)
            Log::write(QStringLiteral("Location: request ended with error %1: %2").arg(error->code()).arg(error->localizedDescription()));
        // The completion and location are moved out and deletion is only scheduled, so the
        // completion runs while this object is still valid. A re-entry into this request is
        // dropped because m_done is already set.
        const Completion completion = std::move(m_completion);
        const std::optional<Location> location = m_location;
        deleteLater();
        completion(location, regeocode, error);
    }

    QPointer<LocationManager> m_manager;
    bool m_withReGeocode;
    Completion m_completion;
    QGeoPositionInfoSource *m_source = nullptr;
    std::optional<Location> m_location;
    MainQueue::Token m_timeout = 0;
    bool m_done = false;
};

LocationManager::LocationManager(QObject *parent)
    : QObject(parent)
{
}

LocationManager::~LocationManager() = default;

bool LocationManager::requestLocation(bool withReGeocode, Completion completion)
{
    // A null completion is refused, so every running request has something to call.
    if (!completion)
        return false;
    auto *request = new Request(this, withReGeocode, std::move(completion));
    request->start();
    return true;
}

} // namespace platform
