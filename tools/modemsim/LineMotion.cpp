/*
 * Prints modem statistics for a line whose counters are worked out from the clock instead of being
 * stored. The state is the time the line last trained, which drives the counters, and the number
 * of resyncs, which picks the rates and margins by being even or odd. statistics first lets a due
 * resync change both, then reads the profile, scales the growth rates and puts the release's own
 * lines in the middle of the answer. Nothing is locked here, so threads that share a line need a
 * lock of their own.
 */
#include "LineMotion.h"

#include <cstdint>
#include <cstdio>
#include <string>

namespace modemsim {

namespace {

struct Profile {
    int dsRate, usRate;
    const char *dsMargin, *usMargin, *dsAttenuation, *usAttenuation;
};

// A line alternates between two trainings, as one does when its noise changes.
constexpr Profile Profiles[] = {{7616, 448, "11.0", "15.5", "40.5", "24.0"},
                                {6912, 448, "8.5", "14.0", "40.5", "24.0"}};
// The same line as whole-dB firmware of an ADSL1 release prints it.
constexpr Profile WholeProfiles[] = {{7616, 448, "11", "15", "40", "24"}, {6912, 448, "8", "14", "40", "24"}};
// An ADSL2+ line as whole-dB firmware prints it; the second training too high: a negative DS
// margin (-2 dB as (unsigned)-4/2) and US margin (-1 dB).
constexpr Profile Adsl2Profiles[] = {{11264, 1020, "8", "6", "34", "18"},
                                     {13312, 1020, "2147483646", "4294967295", "34", "18"}};
constexpr Profile PreciseProfiles[] = {{11264, 1020, "8.7", "6.1", "34.2", "18.7"},
                                       {13312, 1020, "-1.5", "0.5", "34.2", "18.7"}};

// training is the resync count: 0, 2 and 4 give the first row, 1, 3 and 5 the second. It must not
// be negative, since a negative odd one would index before the table.
const Profile &profileOf(modemsim::Driver driver, int training)
{
    using modemsim::Driver;
    if (driver == Driver::R0704 || driver == Driver::R0705)
        return Adsl2Profiles[training % 2];
    if (driver == Driver::R0705Precise)
        return PreciseProfiles[training % 2];
    if (driver == Driver::R0402 || driver == Driver::R0701)
        return WholeProfiles[training % 2];
    return Profiles[training % 2];
}

// Counts per 1000 seconds since the line trained.
struct Growth {
    std::int64_t dsCrc = 50, dsFec = 2000, dsHec = 20, usCrc = 10, usFec = 300, usHec = 5, los = 1, sef = 2;
};

} // namespace

// Both fields have to change together: the time sends the counters back to zero and the count
// moves to the other profile.
void LineMotion::resync(Clock::time_point now)
{
    m_trainedAt = now;
    ++m_resyncs;
}

int LineMotion::dsRateKbps() const
{
    // A timed resync that has come due is not applied here; until statistics runs, this is still
    // the rate of the training before it.
    return profileOf(m_driver, m_resyncs).dsRate;
}

// The lines between LOS/SEF and the error blocks that a release prints beyond the first capture.
std::string LineMotion::driverLines(long long usRate, long long dsRate) const
{
    const bool adsl2 = m_driver == Driver::R0704 || m_driver == Driver::R0705 || m_driver == Driver::R0705Precise;
    char text[1024];
    if (m_driver == Driver::R0402) {
        // The division drops the fraction: 448 kbps gives 448000 / 424 = 1056, the figure the
        // Legacy text has written out.
        std::snprintf(text, sizeof text,
                      "\tFrame mode:\t\t3\tMax Frame mode:\t\t0\n"
                      "\tTrained Path:\t\t0\tUS Peak Cell Rate:\t%lld\n"
                      "\tTrained Mode:\t\t2\tSelected Mode:\t\t1\n"
                      "\tATUC Vendor ID:\t1145258561\tATUC Revision:\t\t1\n"
                      "\tHybrid Selected:\t1\n\n",
                      usRate * 1000 / 424);
        return text;
    }
    // With 1020 and 11264 kbps this prints a cell rate of 2405, a DS maximum of 12390 kbps and a
    // US maximum of 1122000 bps. The string behind c_str() is a temporary that lives until this
    // statement ends, so its pointer must not be kept for later.
    std::snprintf(text, sizeof text,
                  "\tFrame mode:\t\t3\tMax Frame mode:\t\t0\n"
                  "\tTrained Path:\t\t1\tUS Peak Cell Rate:\t%lld\n"
                  "\tTrained Mode:\t\t%s\tSelected Mode:\t\t%s\n"
                  "\tATUC Vendor Code:\t414C4342\tATUC Revision:\t1\n"
                  "\tHybrid Selected:\t1\tTrellis:\t\t1\n"
                  "\tShowtime Count:\t\t%d\tDS Max Attainable Bit Rate: %lld kbps\n"
                  "\tBitSwap:\t\t1\tUS Max Attainable Bit Rate: %s\n"
                  "\tAnnex: \t\t\tAnxA\tpsd_mask_qualifier: 0x0000\n\n",
                  usRate * 1000 / 424, adsl2 ? "16" : "3", adsl2 ? "255" : "1", m_resyncs + 1, dsRate * 11 / 10,
                  adsl2 ? (std::to_string(usRate * 1100) + " bps").c_str() : "\tn/a");
    return text;
}

std::string LineMotion::statistics(Clock::time_point now)
{
    // Comes before the profile and the elapsed time are read, or the answer would mix two
    // trainings. A call makes at most one timed resync, and it counts from now: with 30 seconds
    // set and a first call after 95, the count rises by one and the counters start at zero.
    if (m_resyncEverySeconds > 0 && now - m_trainedAt >= std::chrono::seconds(m_resyncEverySeconds))
        resync(now);
    const Profile &p = profileOf(m_driver, m_resyncs);
    const std::int64_t ms = std::chrono::duration_cast<std::chrono::milliseconds>(now - m_trainedAt).count();
    // Multiplying before dividing keeps the slow counters from being rounded away: 50 per 1000
    // seconds gives 60000 * 50 / 1000000 = 3 after a minute.
    const auto grown = [ms](std::int64_t per1000s) { return static_cast<long long>(ms * per1000s / 1000000); };
    const long long superframes = ms * 588 / 10000;
    const Growth g;
    const bool legacy = m_driver == Driver::Legacy;
    // Before 07.05 the transmit power is an unsigned cast: -2 dBm prints as 2^24 - 2.
    const char *dsPower = m_driver == Driver::R0705 || m_driver == Driver::R0705Precise ? "-2" : "16777214";
    char seconds[128] = "";
    if (!legacy && m_driver != Driver::R0402)
        std::snprintf(seconds, sizeof seconds, "\tErrored Seconds:\t%lld\tSeverely Err Secs:\t%lld\n",
                      grown(g.dsCrc / 2), grown(g.los));
    const std::string training =
        legacy ? "\tFrame mode:\t\t3\tMax Frame mode:\t\t0\n\tTrained Path:\t\t1\tUS Peak Cell Rate:\t1056\n"
                 "\tTrained Mode:\t\t3\tSelected Mode:\t\t1\n\n"
               : driverLines(p.usRate, p.dsRate);
    // snprintf cuts the text at this size, so lines added to the format need room here as well as
    // arguments in the same order.
    char text[3072];
    std::snprintf(
        text, sizeof text,
        "\nAR7 DSL Modem Statistics:\n--------------------------------\n[DSL Modem Stats]\n"
        "\tUS Connection Rate:\t%d\tDS Connection Rate:\t%d\n"
        "\tDS Line Attenuation:\t%s\tDS Margin:\t\t%s\n"
        "\tUS Line Attenuation:\t%s\tUS Margin:\t\t%s\n"
        "\tUS Payload :\t\t%lld\tDS Payload:\t\t%lld\n"
        "\tUS Superframe Cnt :\t%lld\tDS Superframe Cnt:\t%lld\n"
        "\tUS Transmit Power :\t12\tDS Transmit Power:\t%s\n"
        "\tLOS errors:\t\t%lld\tSEF errors:\t\t%lld\n"
        "%s%s"
        "\t[Upstream (TX) Interleave path]\n\tCRC: \t%lld\tFEC: \t%lld\tNCD: \t0\n\tLCD: \t0\tHEC: \t%lld\n\n"
        "\t[Downstream (RX) Interleave path]\n\tCRC: \t%lld\tFEC: \t%lld\tNCD: \t0\n\tLCD: \t0\tHEC: \t%lld\n\n"
        "\t[Upstream (TX) Fast path]\n\tCRC: \t0\tFEC: \t0\tNCD: \t0\n\tLCD: \t0\tHEC: \t0\n\n"
        "\t[Downstream (RX) Fast path]\n\tCRC: \t0\tFEC: \t0\tNCD: \t0\n\tLCD: \t0\tHEC: \t0\n\n"
        "[SAR AAL5 Stats]\n\tTx Total Bytes:\t%lld\n\tRx Total Bytes:\t%lld\n",
        p.usRate, p.dsRate, p.dsAttenuation, p.dsMargin, p.usAttenuation, p.usMargin, grown(p.usRate * 100000LL),
        grown(p.dsRate * 100000LL), superframes, superframes, legacy ? "0" : dsPower, grown(g.los), grown(g.sef),
        seconds, training.c_str(), grown(g.usCrc), grown(g.usFec), grown(g.usHec), grown(g.dsCrc), grown(g.dsFec),
        grown(g.dsHec), grown(p.usRate * 110000LL), grown(p.dsRate * 110000LL));
    return text;
}

} // namespace modemsim
