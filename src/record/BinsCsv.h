#pragma once

#include "ErrorBins.h"

#include <QStringList>

class QTextStream;

// The bins as CSV: UTF-8, one header line, a row per bin in time order; '.' as the decimal
// separator, an empty field where the firmware gave no figure.
void WriteBinsCsv(const QVector<ErrorBin> &bins, QTextStream &out);

// The columns and one bin's fields, for a file that holds the bins among other rows.
QStringList BinsCsvColumns();
QStringList BinCsvFields(const ErrorBin &bin);
