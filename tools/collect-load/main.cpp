// talvik90-collect-load: publishes record messages for many counter ids as
// fast as the broker takes them (QoS 1), for the collector's benchmark.
// Loopback or a named host only; stops after the count it is given.

#include <mosquitto.h>
#include <mqtt_protocol.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

namespace
{

// Raised by the publish callback once the broker acknowledges a QoS 1 message, which is read
// inside mosquitto_loop. The messages in flight are sent minus this.
std::atomic<long> acked{0};

void usage()
{
    std::puts("Usage: talvik90-collect-load [--host H] [--port P] [--counters N] [--records R]\n"
              "                             [--prefix talvik90] [--window W] [--first-minute M]\n"
              "                             [--first-counter F]\n"
              "Publishes R record messages (QoS 1) for each of N counters (ids load-0001 ...,\n"
              "or from load-F on), one a minute from 2026-01-01 00:00 +01:00 plus M minutes,\n"
              "at most W unacknowledged at once,\n"
              "then prints the messages a second the broker took.");
}

} // namespace

int main(int argc, char **argv)
{
    std::string host = "127.0.0.1", prefix = "talvik90";
    int port = 1883, counters = 1000, records = 100, window = 100, firstMinute = 0,
        firstCounter = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Null for the last argument. Apart from --help, which is handled before the check, each
        // option takes a value, so a trailing option ends in the usage text and exit code 2.
        const char *v = i + 1 < argc ? argv[i + 1] : nullptr;
        if (a == "--help") {
            usage();
            return 0;
        }
        if (!v) {
            usage();
            return 2;
        }
        if (a == "--host")
            host = v;
        else if (a == "--port")
            port = std::atoi(v);
        else if (a == "--counters")
            counters = std::atoi(v);
        else if (a == "--records")
            records = std::atoi(v);
        else if (a == "--prefix")
            prefix = v;
        else if (a == "--first-minute")
            firstMinute = std::atoi(v);
        else if (a == "--first-counter")
            firstCounter = std::atoi(v);
        else if (a == "--window")
            window = std::atoi(v);
        else {
            usage();
            return 2;
        }
        ++i;
    }
    mosquitto_lib_init();
    // One client id for each slice of counters: several generators run side by side.
    const std::string id = "talvik90-collect-load-" + std::to_string(firstCounter);
    mosquitto *m = mosquitto_new(id.c_str(), true, nullptr);
    mosquitto_int_option(m, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V5);
    // The library limits messages in flight on its own, to 20 by default. Raising that to its
    // highest value lets the window below decide how many are outstanding.
    mosquitto_int_option(m, MOSQ_OPT_SEND_MAXIMUM, 65535);
    mosquitto_publish_v5_callback_set(
        m, [](mosquitto *, void *, int, int, const mosquitto_property *) { ++acked; });
    // No thread of libmosquitto's: a publish is written at once, and the
    // acknowledgements are read whenever the window is full.
    if (mosquitto_connect(m, host.c_str(), port, 60) != MOSQ_ERR_SUCCESS) {
        std::fprintf(stderr, "talvik90-collect-load: cannot connect to %s:%d\n", host.c_str(),
                     port);
        return 1;
    }
    // Taken after the connect call, so looking up the host and opening the socket do not count in
    // the rate.
    const auto start = std::chrono::steady_clock::now();
    long sent = 0;
    char topic[256], payload[512];
    // Minutes are the outer loop: all counters get their record for one minute before the first
    // gets its next, so the records of one counter go out in time order, spread through the run.
    for (int r = 0; r < records; ++r) {
        const long minute = firstMinute + r;
        // Minute 1500 gives hour 25 % 24 = 1, minute 0 and day 1 + 1 = 2, so the record reads
        // 2026-01-02T01:00.
        const int hh = int((minute / 60) % 24), mm = int(minute % 60);
        const int day = 1 + int(minute / 1440);
        for (int c = 0; c < counters; ++c) {
            // With a window of 100, the message after the hundredth waits until at least one
            // acknowledgement is in. Each loop call waits up to a second for traffic.
            while (sent - acked.load() >= window) {
                if (mosquitto_loop(m, 1000, 1) != MOSQ_ERR_SUCCESS) {
                    std::fprintf(stderr, "talvik90-collect-load: connection lost\n");
                    return 1;
                }
            }
            std::snprintf(topic, sizeof topic, "%s/load-%04d/record", prefix.c_str(),
                          firstCounter + c);
            // The returned length goes to the publish call, so the closing zero byte is not sent.
            const int n =
                std::snprintf(payload, sizeof payload,
                              "{\"time\":\"2026-01-%02dT%02d:%02d:00+01:00\",\"total\":%d,"
                              "\"increment\":1,\"errors\":\"\",\"location\":\"Load %d\","
                              "\"period_s\":60}",
                              day, hh, mm, r + 1, firstCounter + c);
            if (mosquitto_publish(m, nullptr, topic, n, payload, 1, false) != MOSQ_ERR_SUCCESS) {
                std::fprintf(stderr, "talvik90-collect-load: publish failed\n");
                return 1;
            }
            ++sent;
        }
    }
    // The last messages may still be unacknowledged. Waiting for them makes the rate count what
    // the broker has taken, not just what was handed to the library.
    while (acked.load() < sent) {
        if (mosquitto_loop(m, 1000, 1) != MOSQ_ERR_SUCCESS) {
            std::fprintf(stderr, "talvik90-collect-load: connection lost\n");
            return 1;
        }
    }
    const double s =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("published: %ld\npublish seconds: %.2f\npublished a second: %.0f\n", sent, s,
                sent / s);
    mosquitto_disconnect(m);
    mosquitto_destroy(m);
    mosquitto_lib_cleanup();
    return 0;
}
