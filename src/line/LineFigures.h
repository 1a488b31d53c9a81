#pragma once

#include "modem/LineStats.h"

#include <QString>

// The Line page's lines of the trained line: "ADSL2+, Annex A, interleaved, DSLAM ALCB", or that
// the line is down with the driver's training state; then its attainable rates, errored seconds,
// transmit power and the driver's releases. A figure the
// firmware does not print shows as "—".
QString LineModeText(const SLineStats &stats);
QString LineDetailText(const SLineStats &stats);
