#pragma once

#include <QByteArray>

// Holds back control sequences that libvterm 0.1.4 cannot take: a CSI with more than 16
// arguments or sub-arguments ("ESC [ 0 :::...: m") overruns its argument array. Such a
// sequence is dropped whole and a CAN takes its place, so that libvterm also leaves any sequence
// it may still be in; everything else passes unchanged, split across chunks as it came.
class TCsiGuard final {
public:
    QByteArray Filter(const QByteArray &bytes);

private:
    void startEscape();

    enum class State { Text, Escape, Csi };
    State m_state = State::Text;
    QByteArray m_pending; // the sequence read so far
    int m_separators = 0;
    bool m_dropping = false;
};
