#pragma once

#include <QByteArray>

// Holds back control sequences that libvterm 0.1.4 cannot take: a CSI with more than 16
// arguments or sub-arguments ("ESC [ 0 :::...: m") overruns its argument array. Such a
// sequence is dropped whole; everything else passes unchanged, split across chunks as it came
// (a control between ESC and "[" comes out before the sequence, as libvterm carries it out).
class TCsiGuard final {
public:
    QByteArray Filter(const QByteArray &bytes);

private:
    enum class State { Text, Escape, Csi };
    State m_state = State::Text;
    QByteArray m_pending; // the sequence read so far
    int m_separators = 0;
    bool m_dropping = false;
};
