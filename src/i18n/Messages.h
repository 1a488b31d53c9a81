/*
 * Holds the program's message texts as compile-time constants, so that code refers to a name while
 * a language file refers to the number. The number is the lasting key: an entry under it replaces
 * the built-in wording, and renumbering a message cuts it off from language files already written.
 * Markers such as %1 follow the QString::arg convention and tie a value to its place, whatever
 * order a translation puts them in. Texts without markers that begin or end with a space are
 * pieces to be joined to a value. AllMessages() promises the whole set, so a new constant has to
 * turn up there too.
 */
#pragma once

// Every numbered message with its built-in text. A number may carry several built-in texts;
// a language file entry for the number replaces all of them.
struct MessageText {
    // Key of the message in the [Messages] section. The position of a constant in the list carries
    // no meaning, so numbers may run out of order. Reusing a number by accident makes it a shared
    // one, and the catalogue then leaves it out.
    int number;
    // Points at a string literal, which lives as long as the program, so nobody owns or frees it.
    // It has to be decoded as UTF-8; reading it in another 8-bit encoding would garble the
    // Cyrillic. Initialising with the number alone would leave this pointer null.
    const char *text; // UTF-8
};

namespace Msgs {
// The constants are inline, so all units that include the header share one object with one address
// instead of a copy each. Being constexpr, they are ready before any dynamic initialisation runs
// and can be used from the constructors of static objects.
inline constexpr MessageText DynDNSNone{100, "НЕТ"};
inline constexpr MessageText ConnectStart{101, "Начало соединения с Tarsel"};
// Shares 102 with the next constant. An entry 102 in a language file gives both the same words, so
// the difference between the two built-in texts lasts only while the file has no such entry.
inline constexpr MessageText NoConnection{102, "No connection with Kelda"};
inline constexpr MessageText NoConnectionCommands{102, "No connection with Vantor"};
// The trailing space is part of the text: the unrecognised answer is appended directly to it. A
// replacement without the space would run into the value.
inline constexpr MessageText LoginUnrecognized{104, "Непонятный ответ "};
inline constexpr MessageText Unrecognized{104, "Unrecognized answer "};
// Login and password failures share 105, so a replacement has to be worded to suit both cases, for
// example "Wrong login or password".
inline constexpr MessageText WrongLogin{105, "Неправильный логин"};
inline constexpr MessageText WrongPassword{105, "Неправильный пароль"};
inline constexpr MessageText PasswordAccepted{106, "Пароль принят"};
inline constexpr MessageText CommandMode{107, "Вход в командный режим"};
inline constexpr MessageText PollFailed{109, "Коммандный режим ???"};
inline constexpr MessageText PollResumed{112, "Коммандный режим +"};
// This text and the next two end in " - " and are completed by what is appended. The separator
// belongs to the message, so code that adds its own would double it.
inline constexpr MessageText IPChanged{113, "Смена IP - "};
inline constexpr MessageText IPLost{114, "Потеря IP - "};
inline constexpr MessageText IPNew{115, "Новый IP - "};
inline constexpr MessageText HintNoConnection{118, "Нет соединения с Kelda"};
inline constexpr MessageText HintNoPPPoE{119, "PPPoE не активно"};
inline constexpr MessageText SettingsChanged{120, "Изменены настройки"};
inline constexpr MessageText ButtonTelnetOn{121, "Кнопка <Начать Telnet>"};
inline constexpr MessageText ButtonTelnetOff{122, "Кнопка <Закончить Telnet>"};
inline constexpr MessageText PPPoEAlreadyUp{123, "PPPoE сессия уже активна"};
inline constexpr MessageText ButtonPPPoEOn{124, "Кнопка <Начать PPPoE>"};
// The Russian and the English wording under 125 describe the same condition. One entry for 125
// brings both to one language.
inline constexpr MessageText NoTelnet{125, "Нет TELNET соединения с модемом"};
inline constexpr MessageText NoTelnetRouter{125, "No TELNET connection to Router"};
inline constexpr MessageText PPPoENotUp{126, "PPPoE сессия неактивна"};
inline constexpr MessageText ButtonPPPoEOff{127, "Кнопка <Разорвать PPPoE>"};
inline constexpr MessageText TelnetClient{128, "Вызов Telnet клиента"};
inline constexpr MessageText ButtonExit{129, "Кнопка <Завершить работу>"};
inline constexpr MessageText DynDNSBadSettings{130, "Неправильные настройки!!!"};
inline constexpr MessageText DynDNSNoAddress{131, "Неопределен IP адрес!!!"};
inline constexpr MessageText DynDNSRegistrationWith{132, "Регистрация с IP="};
// Has a space on both sides because it stands between two values. Joined after the previous text
// it reads as "Регистрация с IP=" + address + " уже была " and whatever follows.
inline constexpr MessageText DynDNSAlreadyWas{133, " уже была "};
// Starts with a line break, so it can be appended to a sentence and still begin on its own line;
// the second break sets the question apart from the warning.
inline constexpr MessageText DynDNSAbuseWarning{134,
                                                "\nПовторные регистрации могут привести к статусу ABUSE\nПродолжить?"};
inline constexpr MessageText Warning{135, "Предупреждение"};
inline constexpr MessageText ButtonDynDNS{136, "Кнопка <Регистрация DynDNS>"};
inline constexpr MessageText DynDNSRequest{137, "Запрос регистрации"};
inline constexpr MessageText DynDNSStopped{138, "Остановка после 2х ошибок"};
inline constexpr MessageText DynDNSRequestArrow{139, " Запрос->"};
// Ends in a space for the error that follows. The exclamation marks are part of the built-in text,
// so a replacement that omits them also loses the emphasis.
inline constexpr MessageText DynDNSError{140, "!!!DynDNS Error "};
inline constexpr MessageText DynDNSSeeLog{141, "Ошибка см. лог"};
inline constexpr MessageText DynDNSNoAnswer{142, " Ошибка - нет ответа "};
inline constexpr MessageText DynDNSAnswer{143, "!!!DynDNS ответ "};
inline constexpr MessageText DynDNSBadRequest{144, "Неправильный запрос"};
inline constexpr MessageText DynDNSBadAgent{145, "Неправильный агент"};
inline constexpr MessageText DynDNSBadAuth{146, "Неправильные имя/пароль"};
inline constexpr MessageText DynDNSNotDonator{147, "Не Donator"};
inline constexpr MessageText DynDNSGood{148, "Прошла "};
inline constexpr MessageText DynDNSNoChange{149, "Прошла NOCHG "};
inline constexpr MessageText DynDNSBadDomain{150, "Неправильный Домен"};
inline constexpr MessageText DynDNSAbuse{151, "ABUSE статус"};
inline constexpr MessageText DynDNSDnsError{152, "Ошибка DNS"};
inline constexpr MessageText DynDNS911{153, "Ошибка 911"};
inline constexpr MessageText SnmpStop{154, "Stop"};
inline constexpr MessageText ProgramStop{155, "Tarsel Monitor стоп"};
inline constexpr MessageText ProgramStart{156, "Tarsel Monitor старт"};
// Begins with a space and ends in an arrow, like the texts for the request and the error, so it
// can be added to a line already begun and be followed directly by the answer.
inline constexpr MessageText DynDNSAnswerArrow{157, " Oтвет->"};
inline constexpr MessageText DynDNSErrorArrow{158, " Ошибка->"};
inline constexpr MessageText SyslogError{160, " Syslog Error "};
inline constexpr MessageText SyslogStart{161, "SyslogD старт"};
inline constexpr MessageText SyslogStop{162, " SyslogD стоп"};
inline constexpr MessageText SyslogForeignSender{163, " SyslogD: пакет не от модема, отправитель "};
// A continuation, not a sentence of its own: the leading space and the brackets let it follow an
// error text. On Linux, binding a port below 1024 needs CAP_NET_BIND_SERVICE by default, while
// 1024 and above do not. SyslogDPort is a setting's name and must stay untranslated.
inline constexpr MessageText SyslogPortPrivilege{
    164, " (порты ниже 1024 требуют CAP_NET_BIND_SERVICE или другой SyslogDPort)"};
inline constexpr MessageText UndefinedLogin{199, "Undefined Router login"};
inline constexpr MessageText NoModemIP{200, "Не задан IP Модема"};
// Shares 201 with its English twin. The built-in texts differ in language only, so one entry for
// 201 can serve both without losing any meaning.
inline constexpr MessageText Error{201, "Ошибка"};
inline constexpr MessageText ErrorEnglish{201, "Error"};
inline constexpr MessageText NoModemPassword{202, "Не задан пароль Модема"};
inline constexpr MessageText SetModemIPFirst{203, "Сначала нужно задать IP модема на закладке <Основные>"};
// The number is the ifDescr column of the standard interface table. Its final dot is needed
// because the interface index is appended: index 3 gives 1.3.6.1.2.1.2.2.1.2.3.
inline constexpr MessageText CannotGetIfDescr{206, "Не могу получить значение 1.3.6.1.2.1.2.2.1.2."};
inline constexpr MessageText CannotGetInterfaces{207, "Cannot get interfaces"};
inline constexpr MessageText TerminalSession{400, "Telnet сессия ...."};
inline constexpr MessageText TerminalClosed{401, "Telnet session closed"};
inline constexpr MessageText TerminalConnected{402, "Соединение успешно"};
inline constexpr MessageText TerminalCopySelection{403, "Копируется выделенный текст"};
inline constexpr MessageText TerminalCopyScreen{404, "Копируется весь экран"};
inline constexpr MessageText SnmpValue{500, "Значение "};
// Begins with a space and a comma because it continues a text that has just shown the value. The
// variant under 503 says the same in brackets.
inline constexpr MessageText SnmpNotInteger{501, " , не целое число"};
inline constexpr MessageText SnmpCannotGet{502, "Не могу получить значение "};
inline constexpr MessageText SnmpNotIntegerParen{503, " (Не является целым числом)"};
inline constexpr MessageText SnmpAgentError{504, "Ошибка SNMP агента: "};
inline constexpr MessageText SnmpGetError{505, "SNMPGet Error OID = "};
inline constexpr MessageText WarningEnglish{506, "Warning"};
inline constexpr MessageText AreYouSure{507, "Are you sure?"};
// Shares 508 with the advice on the next line, although the two say quite different things. An
// entry 508 in a language file would show one wording in both places, which is why a shared number
// stays out of the written catalogue.
inline constexpr MessageText IllegalCommand{508, "Illegal command"};
inline constexpr MessageText DropPPPRecommended{508, "It is recomended to drop PPP(oE) session."};
inline constexpr MessageText NoLineCharacteristic{509, "Не найдена частотная характеристика линии!"};
inline constexpr MessageText NoIpAccountData{601, "Нет данных IP Account"};
inline constexpr MessageText SessionEnd{602, "Конец соединения с Kelda"};
inline constexpr MessageText Timeout{603, "Timeout"};
inline constexpr MessageText IpAccountIP{604, "IP"};
inline constexpr MessageText IpAccountOut{605, "Out"};
inline constexpr MessageText IpAccountIn{606, "In"};
inline constexpr MessageText IpAccountTime{607, "Time (s)"};
// The refused text goes between the quotes, so an empty or blank value is still visible in the
// message: '' or ' '.
inline constexpr MessageText SnmpNotIntegerIndex{608, "'%1' is not a valid integer value"};
// The first value names the log and the second tells why it failed. QString::arg gives the first
// value to the lowest marker present, so a translation that keeps only %2 would show the name
// where the reason belongs.
inline constexpr MessageText LogNotWritten{609, "Не удаётся записать журнал %1: %2"};
// Repeats the two markers of the shorter message with the same meaning and adds %3, the place
// where room has to be made. Code using this text must therefore supply three values, not two.
inline constexpr MessageText LogNotWrittenAdvice{
    610, "Не удаётся записать журнал %1: %2. Освободите место в %3 или отключите журнал в настройках."};
inline constexpr MessageText LogWrittenAgain{611, "Журнал %1 снова записывается"};
// The count follows a colon, so the noun need not agree with it: 1, 3 and 25 all read correctly in
// Russian. Many other counts in this list are placed the same way.
inline constexpr MessageText SyslogDatagramsLost{612, "Потеряно датаграмм: %1, буфер приёма переполнен"};
inline constexpr MessageText SnmpLibraryMissing{613, "SNMP выключен: не удаётся загрузить библиотеку net-snmp: %1"};
// The line history recorder (620..639).
inline constexpr MessageText HistoryFileBroken{
    620, "История линии: файл %1 повреждён (%2), он переименован в %3, начат новый"};
// Recording is paused here, not ended: the two messages that follow report how many delayed
// samples were added once writing works again.
inline constexpr MessageText HistoryPaused{621, "История линии: запись приостановлена, не удаётся записать %1: %2"};
inline constexpr MessageText HistoryResumed{622, "История линии: запись возобновлена, дописано отложенных замеров: %1"};
// Used in place of the plain resume message when the queue overflowed. %1 keeps its meaning,
// samples written late, and %2 adds those lost. With 40 samples delayed and 5 that found no room,
// the values are 40 and 5.
inline constexpr MessageText HistoryResumedWithLoss{
    623, "История линии: запись возобновлена, дописано отложенных замеров: %1, потеряно (очередь полна): %2"};
inline constexpr MessageText HistoryNewerFile{
    624, "История линии: файл %1 записан более новой версией программы, запись отключена"};
// Spells out both accepted forms, a bare date or a date and time joined by the letter T, and says
// that the time is UTC. The T belongs to the format and must survive translation, as must the UTC
// note, or a user would type local time.
inline constexpr MessageText HistoryCsvBadDate{625,
                                               "Неверная дата '%1': нужна ГГГГ-ММ-ДД или ГГГГ-ММ-ДДTЧЧ:ММ (время UTC)"};
// The names in brackets are command line options. They stay as they are in a translation, since a
// user has to type them exactly.
inline constexpr MessageText HistoryCsvReversed{626, "Начало диапазона (--since) позже его конца (--until)"};
inline constexpr MessageText HistoryCsvNoFile{627, "Нет файла истории линии %1"};
inline constexpr MessageText HistoryCsvUnreadable{628, "Не удаётся прочитать историю линии %1: %2"};
// Here %3 is the reason the rename failed, whereas in the message for a successful rename it is
// the new file name. The outcome differs too: recording pauses instead of going on in a fresh
// file.
inline constexpr MessageText HistoryBrokenNotRenamed{
    629, "История линии: файл %1 повреждён (%2) и не переименовывается: %3; запись приостановлена"};
// The History page (640..659).
inline constexpr MessageText HistoryMargin{640, "Запас,\nдБ"};
// The line break puts the unit under the name, giving a narrow two-line caption. A replacement on
// one line takes more width.
inline constexpr MessageText HistoryAttenuation{641, "Затухание,\nдБ"};
inline constexpr MessageText HistoryRate{642, "Скорость,\nкбит/с"};
inline constexpr MessageText HistoryErrors{643, "CRC/FEC\nв час"};
inline constexpr MessageText HistoryResyncs{644, "Ресинхронизаций: %1"};
inline constexpr MessageText HistoryLongestSync{645, "Самая долгая синхронизация: %1"};
inline constexpr MessageText HistoryMinMargin{646, "Мин. запас DS: %1"};
inline constexpr MessageText HistoryCrcPerHour{647, "CRC в час: %1"};
// The last percent sign is literal: it has no digit after it, so QString::arg leaves it alone.
// With 18 hours of data out of 24 the text ends in "(75%)".
inline constexpr MessageText HistoryCoverage{648, "Данные: %1 из %2 (%3%)"};
inline constexpr MessageText HistoryNoData{649, "нет данных"};
inline constexpr MessageText HistoryDays{650, "%1 д"};
inline constexpr MessageText HistoryHours{651, "%1 ч"};
inline constexpr MessageText HistoryMinutes{652, "%1 мин"};
inline constexpr MessageText HistoryResyncAt{653, "Ресинхронизация: %1"};
inline constexpr MessageText HistoryExportFailed{654, "Не удаётся записать %1: %2"};
inline constexpr MessageText HistoryExportCaption{655, "Экспорт истории в CSV"};
inline constexpr MessageText HistoryCsvFiles{656, "Файлы CSV (*.csv)"};
inline constexpr MessageText HistoryMarginAt{657, "%1 дБ (%2)"};
// Starts in lower case so that it can stand as the value of "CRC в час: %1". The four values are
// the mean, the amount of data behind it, the worst full hour and when that hour was. The number
// lies far from its neighbours, which does no harm because nothing depends on the order.
inline constexpr MessageText HistoryCrcMeanWorst{1101, "в среднем %1 за %2 данных, худший полный час %3 (%4)"};
// Covers the case in which the data hold no full hour. There is no worst hour to name then, so it
// takes two values where the previous text takes four.
inline constexpr MessageText HistoryCrcMeanNoFullHour{1102, "в среднем %1 за %2 данных, полного часа нет"};
// The event timeline and the alarm rules (660..689).
inline constexpr MessageText AlarmLowMarginRaised{660,
                                                  "Низкий запас: DS %1 дБ, US %2 дБ, ниже %3 дБ замеров подряд: %4"};
// Worded as the exact opposite of the raised alarm: "not below" against "below". A margin equal to
// the threshold %3 therefore counts as normal. With a threshold of 6 dB, 5.9 is low and 6.0 is
// not.
inline constexpr MessageText AlarmLowMarginCleared{
    661, "Запас в норме: DS %1 дБ, US %2 дБ, не ниже %3 дБ замеров подряд: %4"};
// The 60 minutes are written into the text and only the count and the threshold are values. If the
// window ever changes, this text, the cleared one and their translations have to change with it.
inline constexpr MessageText AlarmResyncsRaised{662, "Частые ресинхронизации: %1 за последние 60 минут (порог %2)"};
inline constexpr MessageText AlarmResyncsCleared{663, "Ресинхронизации реже: %1 за последние 60 минут (порог %2)"};
inline constexpr MessageText AlarmErrorsRaised{664,
                                               "Много ошибок: %1 CRC в минуту в DS (порог %2), интервалов подряд: %3"};
inline constexpr MessageText AlarmErrorsCleared{
    665, "Ошибок меньше: %1 CRC в минуту в DS (порог %2), интервалов подряд: %3"};
// Gives the time in seconds that PPP has been down so far; the cleared text gives how long the
// outage lasted in the end. A five-minute outage is shown as 300.
inline constexpr MessageText AlarmPppDownRaised{666, "PPP не работает уже %1 с"};
inline constexpr MessageText AlarmPppDownCleared{667, "PPP снова работает после %1 с"};
inline constexpr MessageText AlarmUnreachableRaised{668, "Модем недоступен уже %1 с"};
inline constexpr MessageText AlarmUnreachableCleared{669, "Модем снова доступен после %1 с"};
// Reports a change that is over as soon as it happens, so unlike its neighbours it has no cleared
// counterpart. The old address comes first, then the new one.
inline constexpr MessageText AlarmWanAddressChanged{670, "WAN-адрес изменён: %1 -> %2"};
inline constexpr MessageText AlarmDynDnsRefusedRaised{671, "DynDNS отказывает: %1 для %2"};
inline constexpr MessageText AlarmDynDnsRefusedCleared{672, "DynDNS снова принимает: %1 для %2"};
// Tells the user that the alarm ended because its rule was turned off, not because the condition
// went away. %1 says which rule.
inline constexpr MessageText AlarmSwitchedOff{673, "Сигнал снят, правило отключено: %1"};
// Six values in three pairs, each as before and after: DS rate, US rate, DS margin. The values
// 8000, 7200, 800, 640, 6, 9 read as DS 8000 -> 7200, US 800 -> 640, margin 6 -> 9. Swapping the
// members of a pair would turn a loss into a gain.
inline constexpr MessageText HistoryResyncEvent{
    674, "Ресинхронизация: DS %1 -> %2 кбит/с, US %3 -> %4 кбит/с, запас DS %5 -> %6 дБ"};
inline constexpr MessageText HistoryEventsLost{675, "История линии: потеряно событий (очередь полна): %1"};
// What the session reported, on the timeline.
inline constexpr MessageText EventModemReachable{676, "Модем доступен"};
inline constexpr MessageText EventModemUnreachable{677, "Модем недоступен: %1"};
inline constexpr MessageText EventLoggedIn{678, "Вход в модем выполнен"};
inline constexpr MessageText EventLoginFailed{679, "Вход в модем не удался: %1"};
inline constexpr MessageText EventPppUp{680, "PPP работает, адрес %1"};
inline constexpr MessageText EventPppDown{681, "PPP не работает"};
inline constexpr MessageText EventPppStopped{682, "PPP остановлен пользователем"};
inline constexpr MessageText EventDynDnsAnswer{683, "DynDNS: %1 для %2"};
// The tray icon's tooltip.
inline constexpr MessageText HealthRates{684, "DS/US: %1/%2 кбит/с, запас DS %3 дБ"};
inline constexpr MessageText HealthUptime{685, "Линия работает %1"};
inline constexpr MessageText HealthLastResync{686, "Последняя ресинхронизация: %1"};
inline constexpr MessageText HealthNoResync{687, "Ресинхронизаций не было"};
// Telling the user of an alarm (690..699).
inline constexpr MessageText AlarmRaisedTitle{690, "Тревога"};
inline constexpr MessageText AlarmClearedTitle{691, "Тревога снята"};
inline constexpr MessageText AlarmNoticeTitle{692, "Событие"};
// DynDNS by the provider's rules: stops, waits, per-host answers, the settings page (700..729).
inline constexpr MessageText DynDNSStoppedBy{
    700, "Автоматическая регистрация остановлена ответом %1: %2. Исправьте и подтвердите настройки "
         "или нажмите кнопку регистрации DynDNS"};
// This text and the advice up to 706 fill %2 of the stop message, between a colon and a full stop.
// That is why they begin in lower case and carry no final stop; a translation should keep to the
// same form.
inline constexpr MessageText DynDNSAdviceAuth{701, "проверьте имя пользователя и пароль"};
inline constexpr MessageText DynDNSAdviceHosts{702, "проверьте имена хостов"};
inline constexpr MessageText DynDNSAdviceDonator{
    703, "учётная запись не даёт запрошенной возможности (например, wildcard): проверьте настройки"};
inline constexpr MessageText DynDNSAdviceNumHost{704, "слишком много хостов в одном запросе: сократите список"};
inline constexpr MessageText DynDNSAdviceAbuse{
    705, "хост заблокирован за злоупотребление: разблокируйте его на сайте службы"};
inline constexpr MessageText DynDNSAdviceClient{706, "служба отвергла запрос: проверьте сервер обновлений"};
inline constexpr MessageText DynDNSProviderWait{
    707, "Служба просит подождать (%1): следующая автоматическая попытка не раньше %2"};
// %1 is the time of the next attempt here, while in the provider's wait above it is the answer and
// the time is %2. The values of one text cannot be passed on to the other unchanged.
inline constexpr MessageText DynDNSRetryWait{708, "Нет ответа службы: следующая автоматическая попытка не раньше %1"};
inline constexpr MessageText DynDNSNoHostAnswer{709, "нет ответа для этого хоста"};
inline constexpr MessageText DynDNSRefreshing{710, "DynDNS: адрес не менялся %1 дн., регистрация повторяется"};
inline constexpr MessageText DynDNSProviderOther{711, "другой"};
inline constexpr MessageText DynDNSPlainHttp{712, "Без https:// пароль передаётся незашифрованным"};
inline constexpr MessageText DynDNSUpdatesStopped{713, "!!!DynDNS: автоматическая регистрация остановлена ответом %1"};
inline constexpr MessageText DynDNSUpdatesResumed{714, "DynDNS: автоматическая регистрация возобновлена"};
// StoppedBy is the key in the settings file, kept verbatim so that the user can find it there. %1
// carries the reason the write failed.
inline constexpr MessageText DynDNSStopNotStored{715, "DynDNS: StoppedBy не записан в файл настроек: %1"};
// The Events page and the alarm markers of the History plots (750..779).
inline constexpr MessageText EventsAllKinds{750, "Все события"};
// The texts from here to 763 name kinds of events. Some match a timeline text word for word, such
// as 753 and 676, but they have numbers of their own, so a label can be translated apart from the
// sentence.
inline constexpr MessageText EventKindProgramStarted{751, "Запуск программы"};
inline constexpr MessageText EventKindProgramStopped{752, "Остановка программы"};
inline constexpr MessageText EventKindModemReachable{753, "Модем доступен"};
inline constexpr MessageText EventKindModemUnreachable{754, "Модем недоступен"};
inline constexpr MessageText EventKindLoggedIn{755, "Вход в модем"};
inline constexpr MessageText EventKindLoginFailed{756, "Вход не удался"};
inline constexpr MessageText EventKindPppUp{757, "PPP работает"};
inline constexpr MessageText EventKindPppDown{758, "PPP не работает"};
inline constexpr MessageText EventKindWanAddressChanged{759, "Смена WAN-адреса"};
inline constexpr MessageText EventKindResync{760, "Ресинхронизация"};
inline constexpr MessageText EventKindDynDnsAnswer{761, "Ответ DynDNS"};
inline constexpr MessageText EventKindAlarmRaised{762, "Тревога"};
inline constexpr MessageText EventKindAlarmCleared{763, "Тревога снята"};
inline constexpr MessageText EventsTimeColumn{764, "Время"};
inline constexpr MessageText EventsKindColumn{765, "Событие"};
inline constexpr MessageText EventsTextColumn{766, "Описание"};
inline constexpr MessageText EventsExportCaption{767, "Экспорт событий в CSV"};
// Consists of markers and punctuation alone. It is still a message so that a language can change
// the order or the separators of the three values.
inline constexpr MessageText HistoryAlarmAt{768, "%1 %2: %3"};
inline constexpr MessageText HistoryMoreAlarms{769, "и ещё событий: %1"};
inline constexpr MessageText EventKindCountersRestarted{770, "Счётчики трафика начаты заново"};
// Traffic usage and the quota (780..809).
inline constexpr MessageText UnitBytes{780, "Б"};
// The units are binary: one step is a factor of 1024, not 1000. So 1536 bytes are 1.5 КиБ, and a
// figure divided by 1000 must not be given this unit.
inline constexpr MessageText UnitKiB{781, "КиБ"};
inline constexpr MessageText UnitMiB{782, "МиБ"};
inline constexpr MessageText UnitGiB{783, "ГиБ"};
// The largest unit in the list. Amounts of 1024 TiB and more have no shorter form here and stay in
// this unit with a larger number.
inline constexpr MessageText UnitTiB{784, "ТиБ"};
// The marker, a space and a literal percent sign end the text. For 30 GiB of a 120 GiB quota the
// values are 30 ГиБ, 120 ГиБ and 25, which ends in "(25 %)".
inline constexpr MessageText UsageOfQuota{785, "%1 из %2 (%3 %)"};
inline constexpr MessageText HealthUsage{786, "Трафик за период: %1"};
inline constexpr MessageText QuotaWarningRaised{787,
                                                "Трафик: использовано %1 за период с %2, это не меньше 80 % квоты"};
inline constexpr MessageText QuotaExceededRaised{788, "Трафик: квота исчерпана, использовано %1 за период с %2"};
// States the usage without saying why the alarm ended. The wording holds equally for a new period,
// a raised quota or a quota taken away.
inline constexpr MessageText QuotaCleared{789, "Трафик: использовано %1 за период с %2"};
inline constexpr MessageText CountersRestarted{
    790, "Счётчики трафика начаты заново (агент SNMP перезапущен: его время работы уменьшилось): интервал не учтён"};
// Traffic during a break in polling is left out of the totals, so the sums are a lower bound for a
// period with such gaps. The text gives the length of the gap in seconds.
inline constexpr MessageText CountersGap{791, "Перерыв в опросе SNMP %1 с: трафик за перерыв не учтён"};
// Covers a step too large for the line. An interface of 8 Mbit/s carries at most 10,000,000 bytes
// in 10 seconds, so a difference of 4,000,000,000 over that time cannot be traffic, and the
// interval is dropped instead of spoiling the total.
inline constexpr MessageText CountersJumped{
    1100, "Счётчик трафика сброшен или шагнул дальше, чем пропускает интерфейс: интервал не учтён"};
inline constexpr MessageText UsagePeriod{792, "Период: %1"};
// The third value is the sum of the first two, so all three have to come from the same period: 12
// ГиБ received and 3 ГиБ sent give 15 ГиБ.
inline constexpr MessageText UsageTotals{793, "Принято: %1, отправлено: %2, всего: %3"};
inline constexpr MessageText UsageQuota{794, "Квота: %1"};
inline constexpr MessageText UsageNoQuota{795, "Квота не задана"};
inline constexpr MessageText UsageForecast{796, "Прогноз на конец периода: %1"};
inline constexpr MessageText UsageExportCaption{801, "Экспорт трафика в CSV"};
// The three direction texts are adjectives in lower case that agree with the word for traffic.
// They are meant for use inside a phrase, so a translation has to fit the same place.
inline constexpr MessageText UsageDirectionIn{802, "принятый"};
inline constexpr MessageText UsageDirectionOut{803, "отправленный"};
inline constexpr MessageText UsageDirectionBoth{804, "принятый и отправленный"};
inline constexpr MessageText UsageDayBar{805, "%1: принято %2, отправлено %3"};
inline constexpr MessageText HistoryTrafficLost{806, "История линии: потеряно часов трафика (очередь полна): %1"};
inline constexpr MessageText UsageRange{808, "%1 – %2"};
inline constexpr MessageText UsageRaiseNotStored{807, "Трафик: период тревоги не записан в файл настроек: %1"};
// The metrics endpoint (730..739).
inline constexpr MessageText MetricsListenBadValue{
    730, "Метрики: неверный адрес '%1': нужен IPv4-адрес и порт, например 127.0.0.1:9788"};
// A case apart from a malformed address: the value may be a correct IPv6 address and is refused
// because the HTTP library was built without IPv6. Correcting the spelling would not help, and the
// text says so.
inline constexpr MessageText MetricsListenNoIpv6{
    731, "Метрики: IPv6-адрес '%1' не поддерживается: библиотека civetweb собрана без IPv6"};
inline constexpr MessageText MetricsListenFailed{732, "Метрики: не удаётся слушать %1: %2"};
// The program without windows (740..749).
inline constexpr MessageText HeadlessNoDialog{740, "Окна настроек нет; настройки правятся в файле %1"};
// Clock changes, file bounds (1200..1249).
inline constexpr MessageText EventKindClockChanged{1200, "Часы переведены"};
// The samples stay in ascending order when the clock goes back: new ones are placed after the last
// sample instead of at the earlier time. %1 is that last sample and %2 what the clock now shows.
inline constexpr MessageText ClockSetBack{
    1201, "Часы переведены назад: последний замер %1, часы %2; замеры пишутся после последнего"};
inline constexpr MessageText ClockJumpedAhead{
    1202, "Часы ушли вперёд: последний замер %1, новый %2; старые замеры сохранены"};
// When this appears the language file has not been read, so a translation of this entry in that
// same file cannot take effect and the message shows in its built-in wording.
inline constexpr MessageText LanguageFileTooLarge{
    1203, "Файл языка %1 больше %2 МБ и не прочитан: тексты остаются встроенными"};
inline constexpr MessageText SettingsFileTooLarge{1204,
                                                  "Файл настроек %1 больше %2 МБ и не прочитан; он оставлен как есть"};
// The limit applies to one month's file. The lines counted in %2 are missing from the file, though
// they were shown on the page.
inline constexpr MessageText SyslogFileFull{
    1205, "SyslogD: файл за месяц достиг предела %1 МБ, строк не записано в него: %2 (они были на странице)"};
// Logging in again by itself (1150..1199).
inline constexpr MessageText LoginRetrying{
    1150,
    "Нет связи с модемом: программа подключится снова сама через %1 с, затем всё реже, но не реже раза в 5 минут"};
// The Line page's figures of the trained line (1000..1019).
inline constexpr MessageText LineDown{1000, "Линия не в работе (идёт тренировка)"};
inline constexpr MessageText LinePathInterleaved{1001, "с перемежением"};
inline constexpr MessageText LinePathFast{1002, "быстрый канал"};
inline constexpr MessageText LineFarEnd{1003, "DSLAM %1"};
// Two attainable rates share one unit, separated by a slash in the same order as the current
// rates, DS before US.
inline constexpr MessageText LineAttainable{1004, "макс. %1/%2 кбит/с"};
inline constexpr MessageText LineErroredSeconds{1005, "ES/SES %1/%2"};
inline constexpr MessageText LineTransmitPower{1006, "мощность %1/%2 дБм"};
// The file is intact but held by another program, so the samples wait in memory up to the bound
// %3. The wait is limited, and samples beyond the bound do not fit in the queue.
inline constexpr MessageText HistoryLocked{
    1400, "История линии: файл %1 занят другой программой (%2); замеры ждут в очереди (не больше %3) и будут "
          "записаны, когда файл освободится"};
// At exit there is no later attempt left, so the text counts separately the samples and the events
// that were not written, then names the file and the reason.
inline constexpr MessageText HistoryNotWrittenAtExit{
    1401, "История линии: при выходе не записаны замеры (%1) и события (%2): файл %3 недоступен: %4"};
// The History plots' zoom and choice (1800..1819).
inline constexpr MessageText HistoryAllPlots{1800, "Все графики"};
inline constexpr MessageText HistoryShowAlone{1801, "Щелчок: показать только этот график"};
inline constexpr MessageText HistoryShowAll{1802, "Щелчок: показать все графики"};
inline constexpr MessageText HistoryPlotsName{1803, "Графики истории линии"};
// Lists the keys the plots react to. The text and the key handling have to change together, or it
// would describe keys that do nothing.
inline constexpr MessageText HistoryPlotsKeys{
    1804, "Плюс и минус увеличивают и уменьшают, стрелки сдвигают, Escape показывает весь период"};
// The driver's state and the per-tone readings (1300..1399).
inline constexpr MessageText LineFailedTrainings{1300, "неудачных тренировок %1"};
inline constexpr MessageText LineVersions{1301, "драйвер %1, DSP %2"};
// Explains when a reading comes about, so an empty result is not taken for a failure: it is made
// while the tone plot is open and after each training. %1 says where it was looked for.
inline constexpr MessageText ToneCsvNone{1310, "Поканального замера линии ещё нет (%1): он делается, когда открыт "
                                               "график битов по тонам и после каждой тренировки линии"};
inline constexpr MessageText ToneCsvDamaged{1311, "Файл поканального замера %1 повреждён и не выведен"};
inline constexpr MessageText ToneNotKept{1312, "Поканальный замер не записан в %1: %2"};
inline constexpr MessageText ToneBits{1320, "%1 бит"};
inline constexpr MessageText ToneSnr{1321, "SNR %1 дБ"};
// The unit is a power density per hertz, unlike the plain decibels of the SNR text above, so the
// two figures cannot be compared with each other directly.
inline constexpr MessageText ToneQln{1322, "QLN %1 дБм/Гц"};
inline constexpr MessageText ToneViewBits{1323, "Биты"};
inline constexpr MessageText ToneViewSnr{1324, "SNR, дБ"};
inline constexpr MessageText ToneViewQln{1325, "Шум QLN, дБм/Гц"};
inline constexpr MessageText ToneUpstream{1326, "восходящий"};
inline constexpr MessageText ToneDownstream{1327, "нисходящий"};
// MQTT (1600..1699): the Home Assistant entities' names; the alarm sensors' (1650 + the rule)
// default to the rule's caption.
inline constexpr MessageText MqttDsRate{1600, "Скорость DS"};
inline constexpr MessageText MqttUsRate{1601, "Скорость US"};
inline constexpr MessageText MqttDsMargin{1602, "Запас помех DS"};
inline constexpr MessageText MqttUsMargin{1603, "Запас помех US"};
inline constexpr MessageText MqttAttenuation{1604, "Затухание DS"};
inline constexpr MessageText MqttLineUp{1605, "Линия в работе"};
inline constexpr MessageText MqttPppUp{1606, "PPP подключён"};
inline constexpr MessageText MqttWanAddress{1607, "WAN-адрес"};
inline constexpr MessageText MqttResyncs{1608, "Ресинхронизации"};
inline constexpr MessageText MqttCrcPerHour{1609, "Ошибки CRC DS за час"};
inline constexpr MessageText MqttConnected{1620, "MQTT: подключено к брокеру %1"};
// For a connection that could not be made, while the next text is for one that existed and broke.
// Both promise another attempt, so neither asks the user to act.
inline constexpr MessageText MqttFailed{1621, "MQTT: нет связи с брокером %1: %2; программа пробует снова"};
inline constexpr MessageText MqttLost{1622, "MQTT: связь с брокером %1 потеряна: %2; программа подключится снова"};
inline constexpr MessageText MqttModuleMissing{1623, "MQTT: модуль libtarmon-mqtt.so не открыт: %1"};
// The allowed set keeps out + and #, which MQTT reserves as wildcards and forbids in the name of a
// published topic. A prefix home/adsl passes, home/# does not. MQTT stays off instead of running
// under an altered prefix.
inline constexpr MessageText MqttBadPrefix{
    1624, "MQTT: префикс топиков '%1' недопустим (буквы, цифры, _ и -, уровни через /); MQTT выключен"};
// Numbers from 1650 up belong to the alarm sensors, computed as 1650 plus the rule. New MQTT texts
// have to stay below that, or an entry for one would also rename a sensor.
inline constexpr MessageText MqttResyncsNotStored{1625, "MQTT: счёт ресинхронизаций не записан в файл настроек: %1"};
// The window, the first start, the console's output (1700..1799).
inline constexpr MessageText LanguageFileMissing{1700,
                                                 "Файл языка %1 не найден: тексты остаются встроенными (русскими)"};
// The web page and its API (1900..1999).
inline constexpr MessageText WebListenBadValue{
    1900, "Веб-страница: неверный адрес '%1': нужен IPv4-адрес и порт, например 127.0.0.1:9788"};
inline constexpr MessageText WebListenNoIpv6{
    1901, "Веб-страница: IPv6-адрес '%1' не поддерживается: библиотека civetweb собрана без IPv6"};
inline constexpr MessageText WebListenFailed{1902, "Веб-страница: не удаётся слушать %1: %2"};
// The page is refused only for the combination of two facts: the address can be reached from the
// network and the user or the password is unset. An address that is local to the machine does not
// meet the first one.
inline constexpr MessageText WebNeedsLogin{
    1903, "Веб-страница: адрес %1 виден из сети, а пользователь или пароль [Web] не заданы: страница не открыта"};
// After the first wrong login from an address, further ones from it are not logged for an hour.
// One line may therefore stand for many attempts, and the number of lines is no count of them.
inline constexpr MessageText WebWrongLogin{
    1904, "Веб-страница: неверный вход с адреса %1 (следующие с него в течение часа не записываются)"};
// %1 goes between the scheme and the closing slash, so it has to be host and port alone.
inline constexpr MessageText WebServing{1905, "Веб-страница: http://%1/"};
inline constexpr MessageText WebPageTitle{1910, "tarmon: линия ADSL"};
inline constexpr MessageText WebModem{1911, "Модем"};
inline constexpr MessageText WebReachable{1912, "на связи"};
inline constexpr MessageText WebUnreachable{1913, "нет связи"};
inline constexpr MessageText WebPpp{1914, "PPP"};
inline constexpr MessageText WebUp{1915, "поднят"};
inline constexpr MessageText WebDown{1916, "опущен"};
inline constexpr MessageText WebWan{1917, "WAN-адрес"};
inline constexpr MessageText WebDsRate{1918, "Скорость приёма"};
inline constexpr MessageText WebUsRate{1919, "Скорость передачи"};
inline constexpr MessageText WebMargin{1920, "Запас по шуму, дБ"};
inline constexpr MessageText WebRate{1921, "Скорость, кбит/с"};
inline constexpr MessageText WebErrors{1922, "Ошибки CRC за час"};
inline constexpr MessageText WebAlarms{1923, "Тревоги"};
inline constexpr MessageText WebNoAlarms{1924, "Тревог нет"};
inline constexpr MessageText WebEvents{1925, "События"};
inline constexpr MessageText WebNoEvents{1926, "Событий нет"};
inline constexpr MessageText WebTones{1927, "Биты и SNR по тонам"};
inline constexpr MessageText WebNoTones{1928, "Чтения по тонам нет"};
inline constexpr MessageText WebDay{1929, "24 ч"};
inline constexpr MessageText WebWeek{1930, "7 дн"};
inline constexpr MessageText WebMonth{1931, "30 дн"};
inline constexpr MessageText WebDownstream{1932, "приём"};
inline constexpr MessageText WebUpstream{1933, "передача"};
inline constexpr MessageText WebResync{1934, "ресинхронизация"};
inline constexpr MessageText WebUpdated{1935, "Обновлено"};
inline constexpr MessageText WebUsage{1936, "Трафик за период"};
inline constexpr MessageText WebKbps{1937, "кбит/с"};
inline constexpr MessageText WebNoData{1938, "Нет данных"};
inline constexpr MessageText WebAttenuation{1939, "Затухание, дБ"};
inline constexpr MessageText WebLineUptime{1940, "На линии"};
inline constexpr MessageText WebNoLine{1941, "Нет линии"};
inline constexpr MessageText WebFailed{1942, "Нет ответа от программы"};
inline constexpr MessageText WebBits{1943, "биты"};
inline constexpr MessageText WebSnr{1944, "SNR, дБ"};
// Not a word to translate but a language code: a language file for English has to put "en" here.
// Browsers and screen readers use it to choose hyphenation and pronunciation.
inline constexpr MessageText WebLanguage{1945, "ru"}; // the page's lang attribute
// Alert channels (1500..1599).
inline constexpr MessageText AlertHeldFor{1500, "%1 (держалась %2)"};
inline constexpr MessageText AlertFailed{1501, "Оповещения: %1 не доставлено: %2"};
inline constexpr MessageText AlertRecovered{1502, "Оповещения: %1 снова доставляется"};
// A full queue makes room by dropping the oldest messages, so the latest alarms are the ones kept.
// %1 is how many were removed.
inline constexpr MessageText AlertOutboxFull{1503, "Оповещения: очередь полна, удалено старейших сообщений: %1"};
inline constexpr MessageText AlertOutboxFailed{1504, "Оповещения: очередь в базе истории недоступна: %1"};
inline constexpr MessageText AlertTestTitle{1505, "Проверка оповещений"};
inline constexpr MessageText AlertTestText{1506, "Проверочное сообщение: канал работает."};
inline constexpr MessageText AlertTestSent{1507, "Отправлено"};
inline constexpr MessageText AlertTestFailed{1508, "Не отправлено: %1"};
inline constexpr MessageText AlertTestSending{1509, "Отправка..."};
inline constexpr MessageText AlertBadSetting{1510, "неверная настройка: %1"};
inline constexpr MessageText AlertWebhook{1511, "вебхук"};
inline constexpr MessageText AlertMail{1512, "почта"};
// A duration in seconds for use inside another text. As the second value of the held-for text, 45
// gives "(держалась 45 с)".
inline constexpr MessageText AlertHeldSeconds{1513, "%1 с"};
// The line record: the verdict and the report (2000..2099).
inline constexpr MessageText VerdictNoData{2000, "Нет замеров за период"};
// The verdict texts also serve as values inside 2085 and 2086, for example "Линия за 24 ч: Линия
// стабильна". They therefore carry no final stop.
inline constexpr MessageText VerdictStable{2001, "Линия стабильна"};
inline constexpr MessageText VerdictMarginal{2002, "Линия на грани"};
inline constexpr MessageText VerdictUnstable{2003, "Линия нестабильна"};
inline constexpr MessageText VerdictResyncs{2010, "%1 ресинхронизаций за сутки (%2)"};
// The markers do not follow the reading order: the hours are %1, the threshold %2. %3 stands right
// after the word without a space, so it can be empty. With 3, 6 and the next text filled with 20
// and 23 it reads "запас DS ниже 6 дБ 3 ч в сутки, чаще всего 20–23".
inline constexpr MessageText VerdictLowMargin{2011, "запас DS ниже %2 дБ %1 ч в сутки%3"};
// Begins with a comma because it fills %3 of the previous text. When no part of the day stands
// out, an empty value there leaves a complete sentence.
inline constexpr MessageText VerdictLowMarginHours{2012, ", чаще всего %1–%2"};
inline constexpr MessageText VerdictErroredSeconds{2013, "секунды с ошибками (ES): %1 % времени"};
// Another measure than the line above: the share of sampling intervals with errors, not of
// seconds. One bad second marks a whole interval, so this percentage can be much higher and must
// not be shown as ES.
inline constexpr MessageText VerdictErroredIntervals{2014, "интервалы замеров с ошибками CRC: %1 %"};
inline constexpr MessageText VerdictSeveres{2015, "%1 секунд с тяжёлыми ошибками (SES) в сутки"};
inline constexpr MessageText VerdictDown{2016, "линия не в работе %1 % времени"};
// The current rate as a share of the attainable one: 6000 of 8000 kbit/s gives 75.
inline constexpr MessageText VerdictRateShare{2017, "скорость %1 % от достижимой"};
inline constexpr MessageText VerdictCoverage{2018, "замеры охватывают %1 % периода"};
inline constexpr MessageText AdviceWiring{2030, "Проверьте сплиттер (фильтр) и домашнюю проводку"};
inline constexpr MessageText AdviceCallIsp{2031, "Обратитесь к провайдеру с этим отчётом"};
// The opposite of the advice on the next line. This one trades speed for stability, the next asks
// why the line runs below what it could reach, so giving both at once would contradict itself.
inline constexpr MessageText AdviceLowerProfile{2032, "Попросите провайдера о более низком (устойчивом) профиле"};
inline constexpr MessageText AdviceProfile{2033, "Спросите провайдера, почему профиль ниже достижимой скорости"};
inline constexpr MessageText AdviceKeepWatching{2034, "Оставьте монитор включённым: замеров мало для вывода"};
inline constexpr MessageText ReportTitle{2040, "Отчёт о линии ADSL"};
inline constexpr MessageText ReportPeriod{2041, "Период: %1 — %2 (UTC)"};
inline constexpr MessageText ReportGenerated{2042, "Составлен %1 программой %2"};
inline constexpr MessageText ReportVerdict{2043, "Вывод"};
inline constexpr MessageText ReportReasons{2044, "Причины"};
inline constexpr MessageText ReportAdvice{2045, "Что делать"};
inline constexpr MessageText ReportLine{2046, "Модем и линия"};
// Tells the reader why the details are missing from the report: the history does not hold them. %1
// dates the last reading, so that old figures are not taken for current ones.
inline constexpr MessageText ReportLineNotStored{
    2047, "Прошивка, режим, аннекс и DSLAM в истории не хранятся; последний замер: %1"};
inline constexpr MessageText ReportLastRates{2048, "Скорость DS/US %1/%2 кбит/с, достижимая DS %3 кбит/с"};
inline constexpr MessageText ReportResyncCount{2049, "Ресинхронизаций: %1"};
inline constexpr MessageText ReportPppDrops{2050, "Обрывов PPP: %1"};
inline constexpr MessageText ReportWanChanges{2051, "Смен WAN-адреса: %1"};
inline constexpr MessageText ReportUnreachable{2052, "Модем был недоступен: %1 раз"};
inline constexpr MessageText ReportAlarms{2053, "Тревог: %1"};
inline constexpr MessageText ReportCoverage{2054, "Замеры охватывают %1 % периода"};
// Ends in a colon because the digest follows it, 64 hexadecimal digits when written out. The file
// name in the text shows which file the digest is to be checked against.
inline constexpr MessageText ReportHash{2055, "SHA-256 файла %1:"};
inline constexpr MessageText ReportCharts{2056, "Графики"};
inline constexpr MessageText ReportChartNote{2057,
                                             "Пунктирные вертикали — ресинхронизации; разрыв линии — нет замеров"};
// Doubles as the legend: DS solid, US dashed. Whoever changes the line styles of this chart or of
// the attenuation chart has to change these texts as well.
inline constexpr MessageText ReportChartMargin{2058, "Запас помехоустойчивости, дБ (DS — сплошная, US — штрих)"};
inline constexpr MessageText ReportChartAttenuation{2059, "Затухание, дБ (DS — сплошная, US — штрих)"};
// Dashed means something else here than in the two charts before: the attainable DS rate, not US.
// The chart shows one direction only.
inline constexpr MessageText ReportChartRate{2060, "Скорость DS, кбит/с (сплошная) и достижимая (штрих)"};
inline constexpr MessageText ReportChartErrors{2061, "Ошибки CRC в час, DS и US"};
// The report's legend uses black, grey and white, which stays readable in a monochrome print. The
// strip on the screen has colours of its own, described under 2209.
inline constexpr MessageText ReportChartBins{
    2062, "15-минутные интервалы: чёрный — с ошибками, серый — неполный, белый — чистый"};
inline constexpr MessageText ReportResyncs{2063, "Ресинхронизации"};
inline constexpr MessageText ReportResyncTime{2064, "Время"};
inline constexpr MessageText ReportUptimeBefore{2065, "Работала до"};
// The heading fixes the layout of the cells: DS and US separated by a slash, the state before the
// arrow, the state after it.
inline constexpr MessageText ReportRates{2066, "Скорость DS/US, кбит/с: до → после"};
inline constexpr MessageText ReportMargins{2067, "Запас DS/US, дБ: до → после"};
inline constexpr MessageText ReportSyslog{2068, "Syslog модема за минуту вокруг:"};
inline constexpr MessageText ReportEvents{2069, "События"};
inline constexpr MessageText ReportEventKind{2070, "Событие"};
inline constexpr MessageText ReportEventText{2071, "Подробности"};
inline constexpr MessageText ReportNone{2072, "нет"};
inline constexpr MessageText ReportPage{2073, "Страница %1 из %2"};
// One report consists of three files: %1 is the main one and the other two stand in brackets
// beside it.
inline constexpr MessageText ReportWritten{2080, "Отчёт записан: %1 (и %2, %3)"};
inline constexpr MessageText ReportCannotWrite{2081, "Не удаётся записать %1: %2"};
inline constexpr MessageText ReportNoModule{2082, "Отчёт в PDF не может быть составлен: %1"};
// %1 is the longest range allowed, in days. The advice is to move the two options closer together,
// since the range is refused and not shortened.
inline constexpr MessageText RecordRangeTooLong{2083,
                                                "Период длиннее %1 дней: укажите --since и --until ближе друг к другу"};
inline constexpr MessageText RecordNoSamples{2084, "В истории нет замеров за этот период"};
inline constexpr MessageText VerdictOfTheDay{2085, "Линия за 24 ч: %1"};
inline constexpr MessageText VerdictOfRange{2086, "Вывод: %1"};
inline constexpr MessageText ReportCaption{2087, "Отчёт о линии"};
inline constexpr MessageText ReportFiles{2088, "Файлы PDF (*.pdf)"};
inline constexpr MessageText ReportBusy{2089, "Отчёт ещё составляется"};
inline constexpr MessageText ReportFailed{2090, "Отчёт не составлен: %1"};
// The tables of the report are cut at some length. This row says how many entries were left out
// and that the CSV and JSON files hold them, so a short table is not read as a complete one.
inline constexpr MessageText ReportMoreRows{2091, "… и ещё %1 — в файлах CSV и JSON"};
inline constexpr MessageText WebVerdict{2200, "Линия за 24 ч"};
inline constexpr MessageText BinStripErrors{2201, "Ошибки"};
inline constexpr MessageText BinStripQuarters{2202, "по 15 мин"};
// The other step the strip can have, next to the quarter hours. Its number follows a later block,
// which is harmless since the number alone identifies the text.
inline constexpr MessageText BinStripDays{2210, "по суткам"};
inline constexpr MessageText BinErroredSeconds{2203, "секунды с ошибками (ES): %1"};
// Gives a part and its whole, here 3 из 90 for three bad intervals among ninety. The whole has to
// be shown because gaps in the data make it vary from bin to bin.
inline constexpr MessageText BinErroredIntervals{2204, "интервалы замеров с ошибками CRC: %1 из %2"};
inline constexpr MessageText BinCrc{2205, "CRC: %1"};
inline constexpr MessageText BinResyncs{2206, "ресинхронизаций: %1"};
inline constexpr MessageText BinIncomplete{2207, "неполный интервал: замеры охватывают %1 %"};
inline constexpr MessageText BinNoSamples{2208, "нет замеров"};
// The colour key of the strip. Red covers two causes, many errors or a resynchronisation, and
// hatching marks incomplete data, so an unhatched green bin is the one that says the time was free
// of errors.
inline constexpr MessageText BinStripHint{
    2209, "Ошибки по интервалам показанного периода: зелёный — без ошибок, жёлтый — с ошибками, красный — много ошибок "
          "или ресинхронизация, штриховка — неполные данные"};
inline constexpr MessageText SnapshotNotStored{2100, "Поканальный снимок линии не записан в %1: %2"};
// This text and the next two tell apart the reasons for having no snapshot: history is off, the
// line is not up, or the modem gave no data for the tones. The remedy differs for each of them.
inline constexpr MessageText SnapshotNoHistory{2101, "Снимок не сделан: запись истории линии выключена"};
inline constexpr MessageText SnapshotLineDown{2102, "Снимок не сделан: линия не в рабочем режиме"};
inline constexpr MessageText SnapshotNoTones{2103, "Снимок не сделан: модем не дал поканальных данных"};
inline constexpr MessageText SnapshotTaken{2104, "Поканальный снимок линии сделан"};
inline constexpr MessageText SnapshotNoMonitor{2105,
                                               "Монитор в %1 не запущен: снимок делает только работающий монитор"};
// Here the monitor is running but made no snapshot. The text sends the user to that monitor's
// event log for the reason instead of naming it.
inline constexpr MessageText SnapshotRefused{2106,
                                             "Работающий монитор не сделал снимок: причина — в его журнале событий"};
// The search takes the latest snapshot at or before the time %2, so this does not mean that there
// are none at all: later ones may exist. The next text is for a place without any.
inline constexpr MessageText SnapshotNoneAt{2107, "В %1 нет снимка на %2 или раньше"};
inline constexpr MessageText SnapshotNone{2108, "В %1 нет ни одного поканального снимка"};
inline constexpr MessageText SnapshotDamaged{2109, "Поканальный снимок в %1 повреждён и не выведен"};
inline constexpr MessageText ToneTakeSnapshot{2110, "Снимок"};
inline constexpr MessageText ToneLastReading{2111, "Последний замер"};
inline constexpr MessageText ToneCompareBest{2112, "Сравнить с лучшим"};
inline constexpr MessageText ToneMarkBest{2113, "Это лучший"};
inline constexpr MessageText ToneHeatMapCaption{2114, "SNR по времени:"};
inline constexpr MessageText ToneHeatDay{2115, "24 ч"};
inline constexpr MessageText ToneHeatWeek{2116, "7 дней"};
inline constexpr MessageText ToneHeatMonth{2117, "30 дней"};
inline constexpr MessageText ToneHeatYear{2118, "год"};
inline constexpr MessageText ToneBestMark{2119, "лучший"};
inline constexpr MessageText ToneBestLine{2120, "лучшая линия"};
inline constexpr MessageText ToneLost{2121, "потеряно"};
inline constexpr MessageText ToneSnapshotRate{2122, "%1 кбит/с"};
inline constexpr MessageText ToneHeatEmpty{2123, "За этот период снимков нет"};
inline constexpr MessageText ToneHeatSnapshots{2124, "снимков: %1"};
inline constexpr MessageText ToneDecibel{2125, "дБ"};
// The trained line in the timeline and the report (2300..2399).
inline constexpr MessageText EventKindLineTrained{2300, "Линия обучена"};
// The first three values stand bare, separated by commas, and only the DSLAM and the driver are
// labelled. Their order therefore has to be kept exactly, since a swap would not show in the text.
inline constexpr MessageText LineTrainedText{2301, "%1, %2, %3, DSLAM %4, драйвер %5"};
// Wraps the description of a training and adds when it was recorded, which need not be the moment
// the line trained.
inline constexpr MessageText ReportLineTrained{2302, "%1 (записано %2)"};
} // namespace Msgs
