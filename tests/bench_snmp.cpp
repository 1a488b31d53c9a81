// One poll of three OIDs against a local snmpd: our client's round trip against the floor, a
// plain UDP socket sending the same request bytes and waiting for the answer. Interleaved rounds.
#include "support/SnmpSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

static double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    OpenNetSnmp();
    LocalSnmpd snmpd;
    if (!snmpd.Start()) {
        std::puts("snmpd is not available");
        return 1;
    }
    TSnmpClient client(snmpd.Agent());
    client.PrepareGet({QStringLiteral("1.3.6.1.2.1.2.2.1.10.1"), QStringLiteral("1.3.6.1.2.1.2.2.1.16.1"),
                       QStringLiteral("1.3.6.1.2.1.1.3.0")});
    const QByteArray request = client.EncodedRequest();
    if (request.isEmpty() || request[0] != char(0x30)) {
        std::puts("could not encode the request");
        return 1;
    }
    const int plain = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in agent{};
    agent.sin_family = AF_INET;
    agent.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    agent.sin_port = htons(quint16(snmpd.Port));
    ::connect(plain, reinterpret_cast<sockaddr *>(&agent), sizeof agent);
    const timeval wait{1, 0}; // no answer in time ends the run instead of hanging it
    ::setsockopt(plain, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);

    constexpr int Rounds = 400, Batch = 10;
    std::vector<double> ratios, ours, floor;
    int lost = 0;
    QElapsedTimer timer;
    for (int round = 0; round < Rounds; ++round) {
        timer.start();
        bool polled = true;
        for (int i = 0; i < Batch && polled; ++i)
            polled = client.SendPrepared().Ok();
        if (!polled) { // the agent stalls now and then: such a round does not count
            ++lost;
            continue;
        }
        const double a = double(timer.nsecsElapsed()) / Batch;
        QByteArray requests[Batch]; // each with its own request id, as the client sends them
        for (QByteArray &r : requests)
            r = client.EncodedRequest();
        timer.start();
        bool answered = true;
        for (int i = 0; i < Batch && answered; ++i) {
            char answer[1500];
            answered = ::send(plain, requests[i].constData(), size_t(requests[i].size()), 0) >= 0 &&
                       ::recv(plain, answer, sizeof answer, 0) > 0;
        }
        if (!answered) {
            ++lost;
            continue;
        }
        const double b = double(timer.nsecsElapsed()) / Batch;
        ours.push_back(a);
        floor.push_back(b);
        ratios.push_back(a / b);
    }
    ::close(plain);
    std::printf(
        "poll of 3 OIDs: client %.1f us, plain UDP %.1f us (medians); median ratio %.2fx over %d rounds (%d lost)\n",
        median(ours) / 1000, median(floor) / 1000, median(ratios), int(ratios.size()), lost);
    return 0;
}
