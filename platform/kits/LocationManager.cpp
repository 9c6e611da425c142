/*
 * Serves each location request with a Request parented to the LocationManager: it opens a position
 * source, waits under a timer for the first valid fix, and optionally sends the coordinates to a
 * reverse-geocoding endpoint over HTTP. The source is the system default or, when positionSource()
 * names a file, an NMEA file replayed in simulation mode. Every path, early failures included,
 * ends in finish(), which calls the completion once and schedules the request's deletion.
 */
#include "platform/kits/LocationManager.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/MainQueue.h"
#include "platform/kits/LocationError.h"
#include "platform/kits/LocationService.h"
#include "platform/net/HttpClient.h"

#include <QFile>
#include <QGeoPositionInfoSource>
#include <QHostAddress>
#include <QNmeaPositionInfoSource>
#include <QPointer>
#include <QUrl>

namespace platform {

namespace {

// Horizontal accuracy is copied only when the fix carries it; otherwise the Location keeps its
// default.
Location locationOf(const QGeoPositionInfo &info)
{
    Location location;
    location.latitude = info.coordinate().latitude();
    location.longitude = info.coordinate().longitude();
    if (info.hasAttribute(QGeoPositionInfo::HorizontalAccuracy))
        location.horizontalAccuracy = info.attribute(QGeoPositionInfo::HorizontalAccuracy);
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
    Request(LocationManager *manager, bool withReGeocode, Completion completion)
        : QObject(manager), m_manager(manager), m_withReGeocode(withReGeocode), m_completion(std::move(completion))
    {
    }

    void start()
    {
        // Early failures go through failLater, so the completion never runs inside
        // requestLocation().
        if (!LocationService::isPrivacyAgreed()) {
            failLater(LocationError::make(LocationError::PrivacyNotAgreed));
            return;
        }
        QString problem;
        m_source = openSource(&problem);
        if (!m_source) {
            failLater(LocationError::make(LocationError::LocateFailed, problem));
            return;
        }
        // Queued connections deliver the source's signals from the event loop, never from within
        // requestUpdate() or the source's own call stack.
        connect(m_source, &QGeoPositionInfoSource::positionUpdated, this,
                [this](const QGeoPositionInfo &info) { located(info); }, Qt::QueuedConnection);
        connect(m_source, &QGeoPositionInfoSource::errorOccurred, this,
                [this](QGeoPositionInfoSource::Error error) { locateFailed(error); }, Qt::QueuedConnection);
        m_timeout = MainQueue::after(m_manager->locationTimeout(), this, [this] {
            // Zeroing the token marks the timer as spent, so finish()'s cancelTimeout does not
            // cancel a timer that has already fired.
            m_timeout = 0;
            finish(std::nullopt, LocationError::make(LocationError::TimeOut));
        });
        // The source's own limit lies beyond ours, so the platform clock decides.
        m_source->requestUpdate(int((m_manager->locationTimeout() + 1) * 1000));
    }

private:
    QGeoPositionInfoSource *openSource(QString *problem)
    {
        const QString name = m_manager->positionSource();
        QGeoPositionInfoSource *source = nullptr;
        // An empty name or SystemSource selects the platform's default source; any other name is
        // read as an NMEA file path.
        if (name.isEmpty() || name == SystemSource) {
            source = QGeoPositionInfoSource::createDefaultSource(this);
            if (!source)
                *problem = QStringLiteral("no position source on this system");
        } else {
            // The file and the NMEA source are children of this request, so they go away with it.
            auto *file = new QFile(name, this);
            if (!file->open(QIODevice::ReadOnly)) {
                *problem = QStringLiteral("cannot read the NMEA file");
                return nullptr;
            }
            auto *nmea = new QNmeaPositionInfoSource(QNmeaPositionInfoSource::SimulationMode, this);
            nmea->setDevice(file);
            source = nmea;
        }
        // A desired accuracy under 100, for example 10, asks for satellite positioning only; 100
        // and above keeps the source's default methods.
        if (source && m_manager->desiredAccuracy() < 100)
            source->setPreferredPositioningMethods(QGeoPositionInfoSource::SatellitePositioningMethods);
        return source;
    }

    void located(const QGeoPositionInfo &info)
    {
        // Only the first valid fix counts; later updates, invalid fixes and anything after
        // finish() are ignored.
        if (m_done || m_location || !info.isValid())
            return;
        cancelTimeout();
        m_location = locationOf(info);
        m_source->stopUpdates();
        if (m_withReGeocode)
            reverseGeocode();
        else
            finish(std::nullopt, std::nullopt);
    }

    void locateFailed(QGeoPositionInfoSource::Error error)
    {
        // An error after a fix is ignored, so a reverse-geocoding request already under way is not
        // cut short.
        if (m_done || m_location || error == QGeoPositionInfoSource::NoError)
            return;
        cancelTimeout();
        finish(std::nullopt, LocationError::make(LocationError::LocateFailed,
                                                 QStringLiteral("position source error %1").arg(int(error))));
    }

    void reverseGeocode()
    {
        const QUrl endpoint(m_manager->reverseGeocodingURL());
        if (!isAllowedEndpoint(endpoint)) {
            finish(std::nullopt, LocationError::make(LocationError::BadURL, QStringLiteral("reverse-geocoding endpoint")));
            return;
        }
        auto *client = new HttpClient(this);
        client->setTimeoutInterval(m_manager->reGeocodeTimeout());
        // Coordinates go with six decimal places, for example 39.904200, with the jsonv2 format
        // and Chinese as the result language.
        const QVariantMap parameters{
            {QStringLiteral("format"), QStringLiteral("jsonv2")},
            {QStringLiteral("lat"), QString::number(m_location->latitude, 'f', 6)},
            {QStringLiteral("lon"), QString::number(m_location->longitude, 'f', 6)},
            {QStringLiteral("accept-language"), QStringLiteral("zh-CN")},
        };
        client->GET(endpoint.toString(), parameters, [this](const HttpResponse &response, const HttpError &error) {
            if (error.isError()) {
                // HTTP timeouts and connection failures keep their own location codes; every other
                // HTTP error becomes ReGeocodeFailed.
                const auto code = error.code == HttpError::TimedOut          ? LocationError::TimeOut
                                  : error.code == HttpError::CannotConnectToHost ? LocationError::CannotConnectToHost
                                                                                 : LocationError::ReGeocodeFailed;
                finish(std::nullopt, LocationError::make(code, error.description));
                return;
            }
            // A reply that holds no address counts as a failure, yet the fix found earlier is
            // still handed over with the error.
            const std::optional<ReGeocode> found = ReGeocode::fromOpenGeocoderJson(response.body);
            if (!found) {
                finish(std::nullopt, LocationError::make(LocationError::ReGeocodeFailed, QStringLiteral("the reply names no address")));
                return;
            }
            finish(found, std::nullopt);
        });
    }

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
        // The completion and location are moved out before the callback, which may delete the
        // manager or start new requests; deleteLater keeps this object alive until control returns
        // to the event loop.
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
    // A request without a completion is refused at once, before any source is opened.
    if (!completion)
        return false;
    auto *request = new Request(this, withReGeocode, std::move(completion));
    request->start();
    return true;
}

} // namespace platform
