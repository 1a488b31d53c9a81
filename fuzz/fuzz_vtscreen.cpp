// The terminal's screen fed with the modem's bytes in pieces, through the code page conversion.
#include "FuzzSupport.h"
#include "terminal/VtScreen.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static TVtScreen *screen = [] {
        fuzz::Quiet();
        return new TVtScreen;
    }();
    screen->Reset();
    // Each zero byte ends a received chunk, as a telnet read would.
    for (const QByteArray &chunk : fuzz::Bytes(data, size).split('\0'))
        screen->Input(chunk);
    screen->ScreenText();
    const QPoint cursor = screen->CursorPosition();
    if (cursor.x() < 0 || cursor.x() > TVtScreen::Columns || cursor.y() < 0 || cursor.y() >= TVtScreen::Rows)
        __builtin_trap();
    for (int row = 0; row < TVtScreen::Rows; row += 6)
        for (int column = 0; column < TVtScreen::Columns; column += 7)
            screen->Cell(row, column);
    screen->Text(QPoint(TVtScreen::Columns - 1, 0), QPoint(0, TVtScreen::Rows - 1));
    return 0;
}
