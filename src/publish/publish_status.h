#pragma once

#include <QMetaType>
#include <QString>

// Where publishing to the broker stands, for a person: the settings page's
// light, the event log. A plain value.
struct PublishStatus {
    enum class State {
        Off,        // no broker set, or its settings cannot be used
        Connecting, // trying (again), nothing refused
        Connected,
        Refused,   // the broker refused (login, authorisation, TLS): `detail` says why
        TakenOver, // another monitor publishes as this id: `detail` is the id
    };
    State state = State::Off;
    // Why it is off, refused or not connected; the id when taken over.
    QString detail;

    bool operator==(const PublishStatus &) const = default;
};
Q_DECLARE_METATYPE(PublishStatus)
