#pragma once

#include "linedata/LineSample.h"

#include <QByteArray>

// The figures of a sample (all but its time) as History.sqlite stores them, in one blob: a
// LEB128 varint whose bit i tells that figure i is there, then each figure that is there as a
// zigzag LEB128 varint. The figures in order: DS/US rate, DS/US margin, DS/US attenuation, DS/US
// superframes, then the counters in the order of LineSample::Counter, showtime, DS/US attainable rate,
// DS/US transmit power (figures added later go last: a blob of an older program lacks them). One column instead of
// thirty keeps a row small (about 70 bytes) and a month's rows quick to read.
QByteArray EncodeSampleFigures(const LineSample &sample);
// Fills the figures of sample from bytes; what a short or damaged blob lacks, and a figure out of
// its range (a negative count, a rate beyond an int), stays empty.
void DecodeSampleFigures(const char *bytes, qsizetype size, LineSample &sample);
