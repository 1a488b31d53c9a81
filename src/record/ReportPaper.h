#pragma once

#include "ErrorBins.h"

#include <QString>
#include <QStringList>
#include <QVector>

class QCoreApplication;
struct LineReport;

// What the report's PDF shows, every text in the program's language: the module that writes it
// (libtarmon-report.so, Qt Gui) only lays it out.
struct ReportPaper {
    QString title, period, generated;
    QString verdictCaption, verdict;
    QString reasonsCaption;
    QStringList reasons;
    QString adviceCaption;
    QStringList advice;
    QString lineCaption;
    QStringList lineFacts, summary;
    QString hashCaption, hash; // of the CSV beside the PDF: its name, the SHA-256 in hex
    // The charts: margin, attenuation, rate against attainable, errors per hour, the bins.
    QString chartsCaption, chartNote;
    QStringList chartTitles;
    QString resyncsCaption, syslogCaption;
    QStringList resyncColumns;
    // At most MaxTableRows each; a longer table ends in a row that says how many more there are.
    QVector<QStringList> resyncRows, resyncSyslog; // a list of lines per row
    QString eventsCaption;
    QStringList eventColumns;
    QVector<QStringList> eventRows;
    QString none;     // in an empty table
    QString pageText; // "%1 / %2"
    qint64 from = 0, to = 0;
    QVector<ErrorBin> quarters;
    QVector<qint64> resyncTimes; // marked on the charts, the first MaxTableRows
};

// The rows a table of the PDF shows: a damaged history may hold a million resyncs.
inline constexpr qsizetype MaxTableRows = 1000;

// The paper of a report; hash is the SHA-256 (hex) of the CSV named csvName; program names the
// program and its version.
ReportPaper ReportPaperOf(const LineReport &report, const QString &csvName, const QByteArray &hash,
                          const QString &program);

// The functions of the report module, which a program opens when it is first asked for a report.
struct ReportPdfFunctions {
    // The application object a program without windows makes to write a report: a Qt Gui one on
    // the offscreen platform (a report needs fonts, never a display).
    QCoreApplication *(*application)(int &argc, char **argv);
    // Writes paper as an A4 PDF at path; false with the reason in *error.
    bool (*write)(const ReportPaper &paper, const QString &path, QString *error);
};

// The module's one entry: extern "C" const ReportPdfFunctions *tarmon_report_functions().
inline constexpr char ReportPdfEntry[] = "tarmon_report_functions";
