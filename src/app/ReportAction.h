#pragma once

#include "linedata/HistoryRows.h"

#include <memory>

class HistoryPage;

// The History page's "Report...": the file the user picks, the report written by a process of
// its own (ReportRunner), a box with what came of it.
void ConnectReportAction(HistoryPage &page);

// The History page's note of a range: its verdict, the hours placed in local time.
std::unique_ptr<RangeNote> RangeVerdictNote(qint64 from, qint64 to);
