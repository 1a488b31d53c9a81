/*
 * Scripts AlarmRules with sequences of observations and compares the changes it reports, and the
 * alarms it still holds, with expected text. A token passes from Feed::Run() through step() into a
 * call on the rules, and log() turns the returned changes into short marks. Time is simulated:
 * Feed keeps a clock in seconds that tokens set or advance, so nothing waits. The table-driven
 * test checks when alarms come and go; the others check texts, severities and changed settings,
 * partly by calling the rules directly.
 */
#include "alarms/AlarmRules.h"
#include "i18n/Translator.h"

#include <QtTest>

namespace {

// Indexed by int(AlarmRule), so the order must follow the enum. A name too many does not compile,
// but one too few leaves a null pointer at the end.
const char *const ruleNames[AlarmRuleCount] = {"margin", "resyncs", "errors",  "ppp",     "modem",
                                               "wan",    "dyndns",  "quota80", "quota100"};

// Settings from "name=value ..." over the defaults; false when a name is unknown.
bool applySettings(const QString &text, AlarmSettings &settings)
{
    // The maps point into the caller's settings, so an assignment through them takes effect there
    // at once.
    const QHash<QString, int *> figures{{"marginDb", &settings.marginDb},
                                        {"holdSamples", &settings.holdSamples},
                                        {"resyncsPerHour", &settings.resyncsPerHour},
                                        {"crcPerMinute", &settings.crcPerMinute}};
    const QHash<QString, bool *> switches{{"lowMargin", &settings.lowMargin},
                                          {"resyncs", &settings.resyncs},
                                          {"errors", &settings.errors},
                                          {"pppDown", &settings.pppDown},
                                          {"modemUnreachable", &settings.modemUnreachable},
                                          {"wanAddressChanged", &settings.wanAddressChanged},
                                          {"dynDnsRefused", &settings.dynDnsRefused},
                                          {"quotaWarning", &settings.quotaWarning},
                                          {"quotaExceeded", &settings.quotaExceeded}};
    for (const QString &pair : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString name = pair.section(QLatin1Char('='), 0, 0);
        // A missing or unreadable value becomes 0, which switches a rule off: "errors=0" sets
        // errors to false.
        const int value = pair.section(QLatin1Char('='), 1).toInt();
        if (figures.contains(name))
            *figures[name] = value;
        else if (switches.contains(name))
            *switches[name] = value != 0;
        else
            return false;
    }
    return true;
}

// Feeds the rules a sequence of tokens, each with an optional "@seconds":
//   s, m<ds>[/<us>] (margins in dB, "m-" for none), c<n> (DS CRC of the interval, "c-" for none): a sample,
//     60 s after the one before unless timed; "gap" makes the next one follow a gap, 600 s later;
//   resync, ppp-up, ppp-down, ppp-none, modem-on, modem-off, wan:<old>><new>, dyndns:<code>[/<host>]:
//   quota:<per cent used>/<period> ("-" for no quota), raised80:<period> and raised100:<period> (an
//     earlier run raised the rule in that period):
//     at the time of the token before unless timed.
// The changes are logged as "+rule@t" (raised), "-rule@t" (cleared) and "!rule@t" (notice).
class Feed {
public:
    // This first sample puts the clock at 0, so the first untimed sample comes at 60 and the
    // second at 120, the time at which many rows expect a raise.
    explicit Feed(AlarmRules &rules) : m_rules(rules)
    {
        // The run starts with a sample after a gap, as after the program's start.
        sample(SampleRow{}, 0);
    }

    QStringList changes;
    // Collects tokens that step() refused and changes that came without a text; a test expects it
    // to stay empty.
    QString error;

    // May be called again on the same Feed: the clock and a pending gap carry over. An unknown
    // token does not stop the run, so that error lists them all.
    void Run(const QString &sequence)
    {
        for (const QString &token : sequence.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            if (!step(token))
                error += token + QLatin1Char(' ');
    }

private:
    bool step(const QString &token)
    {
        const QString body = token.section(QLatin1Char('@'), 0, 0);
        const QString at = token.section(QLatin1Char('@'), 1);
        const bool timed = !at.isEmpty();
        // Tells the rules nothing yet; the next sample token carries the gap to them.
        if (body == QLatin1String("gap")) {
            m_gap = true;
            return true;
        }
        // "modem-on" and "modem-off" begin with m as margin samples do, so they are excluded here;
        // "m-" remains a sample.
        const bool sample = body == QLatin1String("s") || body.startsWith(QLatin1Char('c')) ||
                            (body.startsWith(QLatin1Char('m')) && !body.startsWith(QLatin1String("modem-")));
        // For "m5 gap m5 m5" the samples come at 60, 660 and 720. A time given with @ is absolute
        // and replaces both steps.
        if (sample)
            return sampleToken(body, timed ? at.toLongLong() : m_clock + (m_gap ? 600 : 60));
        // Moves the clock for later tokens too: "modem-off@900 dyndns:abuse" reports the DynDNS
        // answer at 900.
        if (timed)
            m_clock = at.toLongLong();
        const QString value = body.section(QLatin1Char(':'), 1);
        if (body == QLatin1String("resync"))
            log(m_rules.Resync(m_clock));
        else if (body.startsWith(QLatin1String("ppp-")))
            log(m_rules.PppObserved(body == QLatin1String("ppp-up")     ? PppLinkState::Up
                                    : body == QLatin1String("ppp-down") ? PppLinkState::Down
                                                                        : PppLinkState::NoInterface,
                                    m_clock));
        else if (body.startsWith(QLatin1String("modem-")))
            log(m_rules.ModemObserved(body == QLatin1String("modem-on"), m_clock));
        else if (body.startsWith(QLatin1String("wan:")))
            log(m_rules.WanAddressChanged(value.section(QLatin1Char('>'), 0, 0), value.section(QLatin1Char('>'), 1),
                                          m_clock));
        else if (body.startsWith(QLatin1String("quota:")))
            log(m_rules.UsageObserved(quotaUse(value), m_clock));
        else if (body.startsWith(QLatin1String("raised80:")))
            m_rules.QuotaRaisedBefore(AlarmRule::QuotaWarning, value);
        else if (body.startsWith(QLatin1String("raised100:")))
            m_rules.QuotaRaisedBefore(AlarmRule::QuotaExceeded, value);
        else if (body.startsWith(QLatin1String("dyndns:")))
            log(m_rules.DynDnsAnswered(value.section(QLatin1Char('/'), 0, 0),
                                       value.contains(QLatin1Char('/')) ? value.section(QLatin1Char('/'), 1)
                                                                        : QStringLiteral("home.example.org"),
                                       m_clock));
        else
            return false;
        return true;
    }

    // A quota of 1000 bytes; "-": none.
    static QuotaUse quotaUse(const QString &value)
    {
        // "95/p1" becomes 950 bytes used of 1000 in period p1. "-/p1" becomes a quota of 0, and
        // its use is 0 as well because "-" is no number.
        const QString percent = value.section(QLatin1Char('/'), 0, 0);
        const quint64 quota = percent == QLatin1String("-") ? 0 : 1000;
        return {.used = percent.toULongLong() * 10,
                .quotaBytes = quota,
                .period = value.section(QLatin1Char('/'), 1),
                .usedText = percent,
                .periodText = value.section(QLatin1Char('/'), 1)};
    }

    bool sampleToken(const QString &body, qint64 time)
    {
        SampleRow row;
        // Reading the flag also resets it, so one sample alone follows the gap.
        row.afterGap = std::exchange(m_gap, false);
        // 10.0 dB both ways unless the token says otherwise, well above the threshold of 6: "c20"
        // brings no low margin, and "m5" lowers downstream alone.
        row.sample.dsMarginTenths = 100;
        row.sample.usMarginTenths = 100;
        // Without a gap an interval with no errors is assumed. After a gap the figure stays unset,
        // unless a "c" token sets it below.
        if (!row.afterGap)
            row.deltas[LineSample::DsCrcInterleaved] = 0;
        const QString figures = body.mid(1);
        if (body == QLatin1String("m-")) {
            row.sample.dsMarginTenths.reset();
            row.sample.usMarginTenths.reset();
        } else if (body.startsWith(QLatin1Char('m'))) {
            // Rounded, not truncated, so that a product a hair under 59 still gives 59 tenths for
            // 5.9 dB.
            row.sample.dsMarginTenths = qRound(figures.section(QLatin1Char('/'), 0, 0).toDouble() * 10);
            if (figures.contains(QLatin1Char('/')))
                row.sample.usMarginTenths = qRound(figures.section(QLatin1Char('/'), 1).toDouble() * 10);
        } else if (body.startsWith(QLatin1Char('c'))) {
            // Tells "c0", a figure, from "c-", which removes the figure, and from any other text,
            // which makes step() report the token.
            bool number = false;
            const qint64 crc = figures.toLongLong(&number);
            if (number)
                row.deltas[LineSample::DsCrcInterleaved] = crc;
            else if (figures == QLatin1String("-"))
                row.deltas[LineSample::DsCrcInterleaved].reset();
            else
                return false;
        }
        sample(row, time);
        return true;
    }

    void sample(SampleRow row, qint64 time)
    {
        // A sample moves the clock whether it was timed or not, so untimed events after it happen
        // at its time.
        row.sample.time = m_clock = time;
        log(m_rules.Sample(row));
    }

    void log(const QVector<AlarmChange> &found)
    {
        for (const AlarmChange &change : found) {
            // Whatever is neither raised nor cleared is marked as a notice.
            const char mark = change.type == AlarmChange::Type::Raised    ? '+'
                              : change.type == AlarmChange::Type::Cleared ? '-'
                                                                          : '!';
            // The time comes from the change itself, not from m_clock, so a wrong time set by the
            // rules shows up in the comparison.
            changes << QLatin1Char(mark) + QLatin1String(ruleNames[int(change.rule)]) + QLatin1Char('@') +
                           QString::number(change.time);
            if (change.text.isEmpty())
                error += QStringLiteral("no text for %1 ").arg(changes.last());
        }
    }

    // A reference: the rules must outlive the Feed, and tests query or change them directly
    // between runs.
    AlarmRules &m_rules;
    qint64 m_clock = 0;
    bool m_gap = false;
};

// Empty when the rule is not active, so a comparison with an expected text fails in that case.
QString activeText(const AlarmRules &rules, AlarmRule rule)
{
    for (const ActiveAlarm &alarm : rules.Active())
        if (alarm.rule == rule)
            return alarm.text;
    return {};
}

// Keeps the order of Active(), which is not the order of raising: one row raises modem at 60 and
// ppp at 61 and expects "ppp modem".
QString activeNames(const AlarmRules &rules)
{
    QStringList names;
    for (const ActiveAlarm &alarm : rules.Active())
        names << QLatin1String(ruleNames[int(alarm.rule)]);
    return names.join(QLatin1Char(' '));
}

} // namespace

class TestAlarmRules final : public QObject {
    Q_OBJECT

private slots:
    // Defaults: MarginDb 6, HoldSamples 2, ResyncsPerHour 3, CrcPerMinute 10, PppDownSeconds 60,
    // UnreachableSeconds 60. Samples come every 60 s from a first one at 0.
    // clang-format off
    void rules_data()
    {
        // Empty text keeps the defaults.
        QTest::addColumn<QString>("settings");
        QTest::addColumn<QString>("sequence");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("active"); // held at the end

        // Samples come at 60, 120 and so on. The second low one raises at 120, the second at 7 dB
        // clears at 360, and the samples after each change report nothing more.
        QTest::newRow("low DS margin raised and cleared once")
            << "" << "m5 m5 m5 m5 m7 m7 m7" << "+margin@120 -margin@360" << "";
        // Upstream alone is enough to raise: downstream stays at 10 dB while upstream is at 5.9,
        // just under 6.
        QTest::newRow("low US margin")
            << "" << "m10/5.9 m10/5.9 m10/7 m10/7" << "+margin@120 -margin@240" << "";
        QTest::newRow("one low sample at a time never holds")
            << "" << "m5 m7 m5 m7 m5 m7 m5" << "" << "";
        // After the raise at 120 single good samples clear nothing. The first two good ones in a
        // row are those at 660 and 720.
        QTest::newRow("flapping after the raise raises once")
            << "" << "m5 m5 m7 m5 m7 m5 m5 m7 m5 m5 m7 m7" << "+margin@120 -margin@720" << "";
        // Clearing takes 7 dB, one above the threshold: 6, 6.9 and 6.5 keep the alarm, then 7 at
        // 360 and 420 clears it.
        QTest::newRow("hysteresis: between the thresholds clears nothing")
            << "" << "m5 m5 m6 m6.9 m6.5 m7 m7" << "+margin@120 -margin@420" << "";
        // The good sample at 180 restarts the count, so the three low ones in a row are those at
        // 240, 300 and 360.
        QTest::newRow("hold of three samples")
            << "holdSamples=3" << "m5 m5 m7 m5 m5 m5 m7 m7 m7" << "+margin@360 -margin@540" << "";
        // The low sample at 660 follows the gap and does not count, so 720 is the first of the two
        // that are needed.
        QTest::newRow("a gap does not raise")
            << "" << "m5 gap m5 m5" << "" << "";
        // The good sample at 180 is forgotten over the gap and the one at 780 does not count, so
        // 840 and 900 clear.
        QTest::newRow("a gap does not clear, and counts anew")
            << "" << "m5 m5 m7 gap m7 m7 m7" << "+margin@120 -margin@900" << "";
        // The sample without a margin breaks the run: were it skipped, the low ones at 60 and 180
        // would raise.
        QTest::newRow("a missing margin decides nothing")
            << "" << "m5 m- m5" << "" << "";

        // 9 is under the limit of 10, so the samples at 240 and 300 clear; the single high one at
        // 360 does not raise again.
        QTest::newRow("errors raised and cleared once")
            << "" << "c20 c20 c30 c9 c9 c20" << "+errors@120 -errors@300" << "";
        // 19 errors in 120 s are 9.5 a minute, under 10. 10 errors in 60 s reach the limit, and
        // the second such sample raises at 360.
        QTest::newRow("CRC per minute over the interval")
            << "" << "c19@120 c19@240 c10@300 c10@360" << "+errors@360" << "errors";
        QTest::newRow("a missing CRC figure decides nothing")
            << "" << "c20 c- c20 gap c20 c20" << "" << "";

        // The third resync raises at 2000. At 3650 all four are within the hour; at 4600 the one
        // at 1000 is exactly 3600 s old and no longer counts, which leaves two, fewer than three.
        QTest::newRow("resyncs raised once, cleared when the hour holds fewer")
            << "" << "resync@100 resync@1000 resync@2000 resync@2500 s@3650 s@4600"
            << "+resyncs@2000 -resyncs@4600" << "";
        // When the third comes at 3610, the first is exactly an hour old and drops out, so two
        // remain.
        QTest::newRow("resyncs spread over more than an hour")
            << "" << "resync@10 resync@1800 resync@3610" << "" << "";
        // A PPP observation also rechecks the resyncs: at 3700 the one at 100 has left the hour,
        // and one is below the threshold of 2.
        QTest::newRow("resyncs cleared at an observation")
            << "resyncsPerHour=2" << "resync@100 resync@200 ppp-up@3650 ppp-up@3700"
            << "+resyncs@200 -resyncs@3700" << "";

        QTest::newRow("PPP down raised after its time, cleared when up")
            << "" << "ppp-down@0 ppp-down@59 ppp-down@60 ppp-down@120 ppp-up@130" << "+ppp@60 -ppp@130" << "";
        // The raise comes with an observation, not with the passing of time: nothing is seen at
        // 60, so it is dated 70.
        QTest::newRow("no PPP interface is down")
            << "" << "ppp-none@0 ppp-none@70 ppp-up@80" << "+ppp@70 -ppp@80" << "";
        // The link up at 50 ends the first outage. The second, from 100, is 50 s old when last
        // seen down, so the two do not add up.
        QTest::newRow("short PPP drops never raise")
            << "" << "ppp-down@0 ppp-up@50 ppp-down@100 ppp-down@150 ppp-up@155" << "" << "";
        QTest::newRow("modem unreachable raised and cleared once")
            << "" << "modem-off@0 modem-off@30 modem-off@60 modem-off@90 modem-on@95 modem-on@200"
            << "+modem@60 -modem@95" << "";
        QTest::newRow("faults held at the end")
            << "" << "modem-off@0 ppp-down@0 modem-off@60 ppp-down@61" << "+modem@60 +ppp@61" << "ppp modem";

        // A notice needs two known, different addresses. The first address learned, an unchanged
        // one and a lost one give none.
        QTest::newRow("WAN address change: a notice each, never held")
            << "" << "wan:10.0.0.1>10.0.0.2@50 wan:>10.0.0.3@60 wan:10.0.0.3>10.0.0.3@70 wan:10.0.0.2>@80 "
                     "wan:10.0.0.3>10.0.0.4@90"
            << "!wan@50 !wan@90" << "";
        // The second refusal adds no raise, and 911 neither raises nor clears; good at 40 ends the
        // alarm once.
        QTest::newRow("DynDNS refusal raised once, cleared by good")
            << "" << "dyndns:badauth@10 dyndns:badauth@20 dyndns:911@30 dyndns:good@40 dyndns:good@50"
            << "+dyndns@10 -dyndns@40" << "";
        // Refusals are kept per host: good for b leaves the one for a standing until a itself gets
        // good at 30.
        QTest::newRow("DynDNS: held while another host still refuses")
            << "" << "dyndns:nohost/a@10 dyndns:good/b@10 dyndns:good/b@20 dyndns:good/a@30" << "+dyndns@10 -dyndns@30"
            << "";
        // "Badauth" with a capital is not the answer "badauth", so it raises nothing after the
        // clear.
        QTest::newRow("DynDNS: nochg clears, other words do nothing")
            << "" << "dyndns:nohost@10 dyndns:garbage@20 dyndns:nochg@30 dyndns:Badauth@40" << "+dyndns@10 -dyndns@30"
            << "";

        // Of 1000 bytes, 790 raise nothing, 800 reach the warning and 1000 the exceeded rule; 1300
        // adds nothing, as both are already held.
        QTest::newRow("quota: 80 % and 100 % raised once each in a period")
            << "" << "quota:50/p1@10 quota:79/p1@20 quota:80/p1@30 quota:95/p1@40 quota:100/p1@50 quota:130/p1@60"
            << "+quota80@30 +quota100@50" << "quota80 quota100";
        QTest::newRow("quota: a new period clears both and raises again")
            << "" << "quota:100/p1@10 quota:3/p2@20 quota:85/p2@30 quota:90/p2@40"
            << "+quota80@10 +quota100@10 -quota80@20 -quota100@20 +quota80@30" << "quota80";
        // The raise told before is taken over without a "+" mark, yet the alarm is active at the
        // end. The 100 % rule was not told before, so it raises at 30.
        QTest::newRow("quota: raised by an earlier run in this period: held, not told again")
            << "" << "raised80:p1 quota:90/p1@10 quota:95/p1@20 quota:100/p1@30"
            << "+quota100@30" << "quota80 quota100";
        QTest::newRow("quota: raised in an earlier period is no reason to keep quiet")
            << "" << "raised80:p0 quota:90/p1@10" << "+quota80@10" << "quota80";
        // The feed's quota is fixed at 1000, so use falling from 900 to 400 within p1 stands for
        // the larger quota.
        QTest::newRow("quota: a larger quota clears, reaching it again raises")
            << "" << "quota:90/p1@10 quota:40/p1@20 quota:85/p1@30" << "+quota80@10 -quota80@20 +quota80@30"
            << "quota80";
        QTest::newRow("quota: none set never raises, and clears")
            << "" << "quota:-/p1@5 quota:85/p1@10 quota:-/p1@20" << "+quota80@10 -quota80@20" << "";
        QTest::newRow("quota rules switched off")
            << "quotaWarning=0 quotaExceeded=0" << "quota:150/p1@10" << "" << "";

        // The three error samples still advance the clock to 180, so the low margins come at 240
        // and 300.
        QTest::newRow("a rule switched off never raises, the others still do")
            << "errors=0" << "c20 c20 c20 m5 m5" << "+margin@300" << "margin";
        // The untimed resyncs all happen at 240, the time of the last sample; the tokens after
        // modem-off@900 happen at 900.
        QTest::newRow("every rule switched off")
            << "lowMargin=0 resyncs=0 errors=0 pppDown=0 modemUnreachable=0 wanAddressChanged=0 dynDnsRefused=0 "
               "quotaWarning=0 quotaExceeded=0"
            << "m5 m5 c20 c20 resync resync resync ppp-down@0 ppp-down@500 modem-off@500 modem-off@900 "
               "wan:10.0.0.1>10.0.0.2 dyndns:abuse quota:100/p1"
            << "" << "";
    }
    // clang-format on
    void rules()
    {
        QFETCH(QString, settings);
        QFETCH(QString, sequence);
        QFETCH(QString, expected);
        QFETCH(QString, active);
        AlarmSettings chosen;
        QVERIFY2(applySettings(settings, chosen), qPrintable(settings));
        AlarmRules rules(chosen);
        Feed feed(rules);
        feed.Run(sequence);
        // Checked before the changes, so a mistyped token is reported by name and not as a
        // puzzling mismatch.
        QVERIFY2(feed.error.isEmpty(), qPrintable(feed.error));
        QCOMPARE(feed.changes.join(QLatin1Char(' ')), expected);
        QCOMPARE(activeNames(rules), active);
    }

    // The texts carry the figures that decided.
    void textsCarryFigures()
    {
        AlarmRules rules;
        Feed feed(rules);
        // The sample at 120 raises, so the text has its 4.5 and not the earlier 5.5; 6 and 2 are
        // the default threshold and hold.
        feed.Run(QStringLiteral("m5.5/12 m4.5/12"));
        QCOMPARE(activeText(rules, AlarmRule::LowMargin),
                 Msg(Msgs::AlarmLowMarginRaised).arg(QStringLiteral("4.5"), QStringLiteral("12.0")).arg(6).arg(2));
        // The interval counts from the sample at 120: 30 errors in 30 s are 60 a minute, then 45
        // in 30 s are 90, the figure in the text.
        feed.Run(QStringLiteral("c30@150 c45@180"));
        QCOMPARE(activeText(rules, AlarmRule::Errors),
                 Msg(Msgs::AlarmErrorsRaised).arg(QStringLiteral("90.0")).arg(10).arg(2));
        const QVector<AlarmChange> refused =
            rules.DynDnsAnswered(QStringLiteral("!yours"), QStringLiteral("h.example"), 200);
        // value(0) gives an empty change when nothing was returned, so the comparison fails
        // instead of reading past the end.
        QCOMPARE(refused.value(0).text,
                 Msg(Msgs::AlarmDynDnsRefusedRaised).arg(QStringLiteral("!yours"), QStringLiteral("h.example")));
        // The first failure starts the time at 300. The raise at 375 reports 75 s, and the clear
        // at 400 reports 100 s, counted from that first failure and not from the raise.
        QCOMPARE(rules.ModemObserved(false, 300).size(), 0);
        QCOMPARE(rules.ModemObserved(false, 375).value(0).text, Msg(Msgs::AlarmUnreachableRaised).arg(75));
        QCOMPARE(rules.ModemObserved(true, 400).value(0).text, Msg(Msgs::AlarmUnreachableCleared).arg(100));
    }

    // The resync texts count every resync of the hour, also after the threshold was raised.
    void resyncTextsCountTheWholeHour()
    {
        AlarmSettings settings;
        AlarmRules rules(settings);
        for (const qint64 time : {100, 200, 300, 400})
            rules.Resync(time);
        // The third resync raised and fixed the text at 3; the fourth, at 400, does not rewrite
        // it.
        QCOMPARE(activeText(rules, AlarmRule::Resyncs), Msg(Msgs::AlarmResyncsRaised).arg(3).arg(3));
        settings.resyncsPerHour = 10;
        // Four resyncs are below the new threshold of 10, but new settings alone do not clear. The
        // next observation does, and its text has all four.
        QCOMPARE(rules.SetSettings(settings, 500).size(), 0);
        QCOMPARE(rules.PppObserved(PppLinkState::Up, 600).value(0).text, Msg(Msgs::AlarmResyncsCleared).arg(4).arg(10));
    }

    // The worst active alarm gives the tray its mark; switching a rule off clears its alarm.
    void severityAndSwitchingOff()
    {
        AlarmRules rules;
        QCOMPARE(rules.WorstActive(), AlarmSeverity::None);
        Feed feed(rules);
        feed.Run(QStringLiteral("m5 m5"));
        QCOMPARE(rules.WorstActive(), AlarmSeverity::Warning);
        // The untimed token starts the outage at 120, the time of the last sample, so at 300 it
        // has lasted 180 s and raises.
        feed.Run(QStringLiteral("ppp-down ppp-down@300"));
        QCOMPARE(rules.WorstActive(), AlarmSeverity::Fault);
        // since is the time of the raise, not 120, when the outage began.
        QCOMPARE(rules.Active().value(1).since, 300);

        AlarmSettings settings;
        settings.pppDown = false;
        // Unlike a changed threshold, switching a rule off clears its alarm at once and returns
        // the change.
        const QVector<AlarmChange> cleared = rules.SetSettings(settings, 310);
        QCOMPARE(cleared.size(), 1);
        QCOMPARE(cleared[0].type, AlarmChange::Type::Cleared);
        QCOMPARE(cleared[0].rule, AlarmRule::PppDown);
        QCOMPARE(cleared[0].severity, AlarmSeverity::Fault);
        QCOMPARE(rules.WorstActive(), AlarmSeverity::Warning);
        // The link is still down, but a rule switched off reports nothing; setting the same
        // settings again reports nothing either.
        QCOMPARE(rules.PppObserved(PppLinkState::Down, 400).size(), 0);
        QCOMPARE(rules.SetSettings(settings, 410).size(), 0);
    }
};

// Runs without a GUI application, so the test needs no display.
QTEST_GUILESS_MAIN(TestAlarmRules)
#include "test_alarmrules.moc"
