#pragma once

#include "modem/LineStats.h"

#include <QString>

// The Line page's lines of the trained line: "ADSL2+, Annex A, interleaved, DSLAM ALCB", or that
// the line is down; then its attainable rates, errored seconds and transmit power (of a line that
// is down: the driver's training state, failed trainings and errored seconds); the driver's
// releases. A figure the
// firmware does not print shows as "—".
QString LineModeText(const SLineStats &stats);
QString LineDetailText(const SLineStats &stats);
QString LineVersionsText(const SLineStats &stats);
