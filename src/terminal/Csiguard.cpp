/*
 * Runs received bytes through a three-state machine that keeps an escape sequence back until its
 * end shows whether it goes out or vanishes. Plain text is copied straight to the result, while
 * ESC and a control sequence after it gather in m_pending. The state, the pending bytes and the
 * separator count are members, so a sequence begun in one call is finished by a later one, and
 * chunks must come in stream order.
 */
#include "Csiguard.h"

namespace {
constexpr int MaxSeparators = 15; // 16 arguments
constexpr qsizetype MaxPending = 512;
constexpr char Esc = 0x1b;
} // namespace

QByteArray TCsiGuard::Filter(const QByteArray &bytes)
{
    QByteArray out;
    out.reserve(bytes.size());
    for (const char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        switch (m_state) {
        case State::Text:
            if (c == Esc) {
                m_state = State::Escape;
                m_pending = QByteArray(1, c);
            } else {
                out += c;
            }
            break;
        case State::Escape:
            if (c == '[') {
                m_pending += c;
                m_state = State::Csi;
                m_separators = 0;
                m_dropping = false;
            } else if (c == Esc) {
                out += m_pending; // a lone ESC; the new one starts over
            } else if (u < 0x20 && c != 0x18 && c != 0x1a) {
                out += c; // a control inside the sequence is carried out and the sequence goes on
            } else {
                out += m_pending + c;
                m_pending.clear();
                m_state = State::Text;
            }
            break;
        case State::Csi:
            if (c == Esc || c == 0x18 || c == 0x1a) { // the sequence is abandoned
                if (!m_dropping)
                    out += m_pending;
                m_pending.clear();
                m_state = State::Text;
                if (c == Esc) {
                    m_state = State::Escape;
                    m_pending = QByteArray(1, c);
                } else {
                    out += c;
                }
                break;
            }
            // Fifteen separators still pass; the sixteenth turns dropping on, after which the
            // short circuit stops the count.
            if (c == ';' || c == ':')
                m_dropping = m_dropping || ++m_separators > MaxSeparators;
            if (!m_dropping)
                m_pending += c;
            // Bounds what an unending sequence can pile up. ESC and "[" count too, so the 513th
            // byte turns dropping on, even if it is the final byte.
            if (m_pending.size() > MaxPending)
                m_dropping = true;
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
