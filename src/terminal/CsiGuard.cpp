#include "CsiGuard.h"

namespace {
constexpr int MaxSeparators = 15; // 16 arguments
constexpr qsizetype MaxPending = 512;
constexpr char Esc = 0x1b, Can = 0x18, Sub = 0x1a;

bool endsEverySequence(char c)
{
    return c == Can || c == Sub;
}
} // namespace

QByteArray TCsiGuard::Filter(const QByteArray &bytes)
{
    QByteArray out;
    out.reserve(bytes.size());
    for (const char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        switch (m_state) {
        case State::Text:
            if (c == Esc)
                startEscape();
            else
                out += c;
            break;
        case State::Escape:
            if (c == '[') {
                m_pending += c;
                m_state = State::Csi;
                m_separators = 0;
                m_dropping = false;
            } else if (c == Esc) {
                out += m_pending; // a lone ESC; the new one starts over
                startEscape();
            } else if (endsEverySequence(c) || (u >= 0x30 && u <= 0x7e)) {
                out += m_pending + c;
                m_pending.clear();
                m_state = State::Text;
            } else {
                // libvterm stays in the escape through controls, intermediates and other bytes,
                // so a "[" after them still starts a CSI.
                m_pending += c;
                if (m_pending.size() > MaxPending) {
                    out += m_pending;
                    m_pending.clear();
                }
            }
            break;
        case State::Csi:
            if (c == Esc || endsEverySequence(c)) { // the sequence is abandoned
                if (!m_dropping)
                    out += m_pending;
                m_pending.clear();
                m_state = State::Text;
                if (c == Esc)
                    startEscape();
                else
                    out += c;
                break;
            }
            if (!m_dropping) {
                m_pending += c;
                if (c == ';' || c == ':')
                    ++m_separators;
                if (m_separators > MaxSeparators || m_pending.size() > MaxPending) {
                    // libvterm has seen none of it; CAN ends a sequence it may still be in.
                    m_dropping = true;
                    m_pending.clear();
                    out += Can;
                }
            }
            if (u >= 0x40 && u <= 0x7e) { // the final byte ends the sequence
                if (!m_dropping)
                    out += m_pending;
                m_pending.clear();
                m_state = State::Text;
            }
            break;
        }
    }
    return out;
}

void TCsiGuard::startEscape()
{
    m_state = State::Escape;
    m_pending = QByteArray(1, Esc);
}
