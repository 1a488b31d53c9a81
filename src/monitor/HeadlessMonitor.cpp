/*
 * Runs the controller without windows: its log goes to one text stream and its errors to another,
 * and a request for the settings dialog is answered with a log line. SettingsProblem comes first,
 * as it loads the settings; then Start and Stop frame the controller's run.
 */
#include "HeadlessMonitor.h"

#include "base/Clock.h"
#include "base/DateText.h"
#include "base/IniFile.h"
#include "i18n/Translator.h"
#include "settings/Settings.h"

#include <QFileInfo>
#include <algorithm>
#include <iterator>

void ConsoleView::AddLog(const QString &text)
{
    m_out << DateTimeText(Clock::Now()) << ' ' << text << Qt::endl;
}

void ConsoleView::AddLogLines(const QStringList &lines)
{
    if (!m_verbose)
        return;
    // The first line carries its time already; the rest are an answer's continuation.
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // With three lines, the second and third get the current time in front.
        if (i > 0)
            m_out << DateTimeText(Clock::Now()) << ' ';
        m_out << lines[i] << '\n';
    }
    m_out.flush();
}

// The timeline's entries that no log line tells already (the login's, the alarms' have theirs).
void ConsoleView::EventHappened(EventKind kind, const QString &text)
{
    static const EventKind told[] = {EventKind::LoggedIn, EventKind::LoginFailed, EventKind::AlarmRaised,
                                     EventKind::AlarmCleared};
    if (std::find(std::begin(told), std::end(told), kind) == std::end(told))
        AddLog(text);
}

// False tells the controller that nothing was saved; the log names the file to edit instead.
bool ConsoleView::ExecSettingsDialog(bool /*firstStart*/)
{
    AddLog(Msg(Msgs::HeadlessNoDialog).arg(QFileInfo(ConfigPath()).absoluteFilePath()));
    return false;
}

void ConsoleView::ShowError(const QString &text)
{
    m_err << DateTimeText(Clock::Now()) << ' ' << text << Qt::endl;
}

QString HeadlessMonitor::SettingsProblem()
{
    const QString path = QFileInfo(ConfigPath()).absoluteFilePath();
    if (!QFileInfo::exists(path))
        return QStringLiteral("tarmon: no settings file %1").arg(path);
    // Loading comes before the completeness check, which judges the loaded values. The shift turns
    // bytes into whole mebibytes: 2097152 >> 20 gives 2.
    if (!LoadConfig())
        return Msg(Msgs::SettingsFileTooLarge).arg(path).arg(IniFile::MaxBytes >> 20);
    if (!ModemSettingsComplete())
        return QStringLiteral("tarmon: the settings file %1 names no modem (address, login, password)").arg(path);
    return {};
}

HeadlessMonitor::HeadlessMonitor(QTextStream &out, QTextStream &err, bool verbose)
    : m_view(out, err, verbose), m_controller(m_view)
{
}

void HeadlessMonitor::Start()
{
    // Set before StartUp, in the loaded settings in memory.
    Config.AutoTelnet = true; // nobody is there to press the connect button
    m_controller.StartUp();
}

void HeadlessMonitor::Stop()
{
    // exchange returns the old flag while setting it, so only the first call reaches Shutdown.
    if (std::exchange(m_stopped, true))
        return;
    m_controller.Shutdown();
}
