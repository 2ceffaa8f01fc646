#pragma once

// What happened at the counter or in the files, as the event log tells it
// to a person: what a dashboard elsewhere needs to know.
enum class MonitorEvent {
    LinkLost,
    LinkRestored,
    PhotocellBlocked,
    Zeroing,
    FileError,
};
