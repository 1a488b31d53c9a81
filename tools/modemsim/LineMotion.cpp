/*
 * Computes the modem's statistics text from the time since the line last trained. No counter is
 * stored: a resync only moves the starting time and raises the resync count, whose parity selects
 * one of two profiles of rates and margins. A resync that has come due happens only when
 * statistics are asked for.
 */
#include "LineMotion.h"

#include <cstdint>
#include <cstdio>

namespace modemsim {

namespace {

struct Profile {
    int dsRate, usRate;
    const char *dsMargin, *usMargin, *dsAttenuation, *usAttenuation;
};

// A line alternates between two trainings, as one does when its noise changes.
constexpr Profile Profiles[] = {{7616, 448, "11.0", "15.5", "40.5", "24.0"},
                                {6912, 448, "8.5", "14.0", "40.5", "24.0"}};

// Counts per 1000 seconds since the line trained.
struct Growth {
    std::int64_t dsCrc = 50, dsFec = 2000, dsHec = 20, usCrc = 10, usFec = 300, usHec = 5, los = 1, sef = 2;
};

} // namespace

// Moving the start is enough to bring the counters back to zero, as they are worked out from it;
// now must not lie after a later request's time.
void LineMotion::resync(Clock::time_point now)
{
    m_trainedAt = now;
    ++m_resyncs;
}

int LineMotion::dsRateKbps() const
{
    return Profiles[m_resyncs % 2].dsRate;
}

std::string LineMotion::statistics(Clock::time_point now)
{
    // However many periods have passed since the last request, they make one resync, and the new
    // training starts at now, not at the moment it was due.
    if (m_resyncEverySeconds > 0 && now - m_trainedAt >= std::chrono::seconds(m_resyncEverySeconds))
        resync(now);
    const Profile &p = Profiles[m_resyncs % 2];
    const std::int64_t ms = std::chrono::duration_cast<std::chrono::milliseconds>(now - m_trainedAt).count();
    // Multiplies before dividing to keep slow counters exact: after 60 s, 2000 per 1000 s gives
    // 60000 * 2000 / 1000000 = 120. The result is cut down, so 50 per 1000 s first shows 1 after
    // 20 s.
    const auto grown = [ms](std::int64_t per1000s) { return static_cast<long long>(ms * per1000s / 1000000); };
    const long long superframes = ms * 588 / 10000;
    const Growth g;
    char text[2048];
    // The arguments must follow the order of the text: upstream rate first, but downstream
    // attenuation and margin before the upstream ones. Payload grows by 100 a second per unit of
    // rate, 44800 for 448, and the SAR totals by 110.
    std::snprintf(
        text, sizeof text,
        "\nAR7 DSL Modem Statistics:\n--------------------------------\n[DSL Modem Stats]\n"
        "\tUS Connection Rate:\t%d\tDS Connection Rate:\t%d\n"
        "\tDS Line Attenuation:\t%s\tDS Margin:\t\t%s\n"
        "\tUS Line Attenuation:\t%s\tUS Margin:\t\t%s\n"
        "\tUS Payload :\t\t%lld\tDS Payload:\t\t%lld\n"
        "\tUS Superframe Cnt :\t%lld\tDS Superframe Cnt:\t%lld\n"
        "\tUS Transmit Power :\t12\tDS Transmit Power:\t0\n"
        "\tLOS errors:\t\t%lld\tSEF errors:\t\t%lld\n"
        "\tFrame mode:\t\t3\tMax Frame mode:\t\t0\n"
        "\tTrained Path:\t\t1\tUS Peak Cell Rate:\t1056\n"
        "\tTrained Mode:\t\t3\tSelected Mode:\t\t1\n\n"
        "\t[Upstream (TX) Interleave path]\n\tCRC: \t%lld\tFEC: \t%lld\tNCD: \t0\n\tLCD: \t0\tHEC: \t%lld\n\n"
        "\t[Downstream (RX) Interleave path]\n\tCRC: \t%lld\tFEC: \t%lld\tNCD: \t0\n\tLCD: \t0\tHEC: \t%lld\n\n"
        "\t[Upstream (TX) Fast path]\n\tCRC: \t0\tFEC: \t0\tNCD: \t0\n\tLCD: \t0\tHEC: \t0\n\n"
        "\t[Downstream (RX) Fast path]\n\tCRC: \t0\tFEC: \t0\tNCD: \t0\n\tLCD: \t0\tHEC: \t0\n\n"
        "[SAR AAL5 Stats]\n\tTx Total Bytes:\t%lld\n\tRx Total Bytes:\t%lld\n",
        p.usRate, p.dsRate, p.dsAttenuation, p.dsMargin, p.usAttenuation, p.usMargin, grown(p.usRate * 100000LL),
        grown(p.dsRate * 100000LL), superframes, superframes, grown(g.los), grown(g.sef), grown(g.usCrc),
        grown(g.usFec), grown(g.usHec), grown(g.dsCrc), grown(g.dsFec), grown(g.dsHec), grown(p.usRate * 110000LL),
        grown(p.dsRate * 110000LL));
    return text;
}

} // namespace modemsim
