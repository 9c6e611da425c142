#pragma once

#include "platform/foundation/Error.h"
#include "platform/kits/location/Location.h"
#include "platform/kits/location/ReGeocode.h"

#include <QObject>
#include <functional>
#include <optional>

namespace platform {

class LocationManagerDelegate;

// Locates the device once per request, optionally with the address of the position.
//
// Positions come from Qt Positioning for the platform's own source ("system"), or from an NMEA
// file (a path as the position source) whose first valid fix NmeaReader finds; that fix answers
// at once, whatever the pace of the file's timestamps. Only a regular file is read, on a worker
// and within NmeaReader's bound. Addresses come from an HTTP endpoint
// answering the open geocoder's reverse-lookup JSON form (<endpoint>?format=jsonv2&lat=..&lon=..),
// read up to ReGeocode::MaximumReplyBytes.
//
// Both steps have their own timeout on the platform clock. The completion runs once, on the
// main thread, never inside requestLocation(): with a location, an address and no error on
// success; with the location and an error when only the address failed; with an error alone
// when no position came. Nothing locates until the privacy notice has been reported shown and
// agreed (LocationService).
class LocationManager : public QObject
{
    Q_OBJECT
public:
    using Completion = std::function<void(const std::optional<Location> &location,
                                          const std::optional<ReGeocode> &regeocode,
                                          const std::optional<Error> &error)>;

    static constexpr double DistanceFilterNone = -1;
    static constexpr double DesiredAccuracyBest = -1;
    static inline const QString SystemSource = QStringLiteral("system");

    explicit LocationManager(QObject *parent = nullptr);
    ~LocationManager() override;

    LocationManagerDelegate *delegate() const { return m_delegate; }
    void setDelegate(LocationManagerDelegate *delegate) { m_delegate = delegate; }

    double distanceFilter() const { return m_distanceFilter; }
    void setDistanceFilter(double metres) { m_distanceFilter = metres; }
    double desiredAccuracy() const { return m_desiredAccuracy; }
    void setDesiredAccuracy(double metres) { m_desiredAccuracy = metres; }
    bool pausesLocationUpdatesAutomatically() const { return m_pauses; }
    void setPausesLocationUpdatesAutomatically(bool pauses) { m_pauses = pauses; }
    bool allowsBackgroundLocationUpdates() const { return m_background; }
    void setAllowsBackgroundLocationUpdates(bool allows) { m_background = allows; }
    // Seconds.
    double locationTimeout() const { return m_locationTimeout; }
    void setLocationTimeout(double seconds) { m_locationTimeout = seconds; }
    double reGeocodeTimeout() const { return m_reGeocodeTimeout; }
    void setReGeocodeTimeout(double seconds) { m_reGeocodeTimeout = seconds; }

    // SystemSource (or empty) for the platform's source, else the path of an NMEA file.
    QString positionSource() const { return m_positionSource; }
    void setPositionSource(const QString &source) { m_positionSource = source; }
    QString reverseGeocodingURL() const { return m_reverseGeocodingURL; }
    void setReverseGeocodingURL(const QString &address) { m_reverseGeocodingURL = address; }

    // Starts one independent request; several may run at once. Answers whether it started
    // (a request without a completion does not).
    bool requestLocation(bool withReGeocode, Completion completion);

private:
    class Request;

    LocationManagerDelegate *m_delegate = nullptr;
    double m_distanceFilter = DistanceFilterNone;
    double m_desiredAccuracy = 100;
    bool m_pauses = true;
    bool m_background = false;
    double m_locationTimeout = 10;
    double m_reGeocodeTimeout = 5;
    QString m_positionSource = SystemSource;
    QString m_reverseGeocodingURL;
};

} // namespace platform
