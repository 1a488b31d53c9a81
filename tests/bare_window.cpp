// The yardstick of bench_startup: a bare Qt program of the desktop program's shape, a main window
// with eight tabs of a label each and a tray icon, and nothing else.
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTabWidget>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QMainWindow window;
    auto *tabs = new QTabWidget(&window);
    for (int n = 1; n <= 8; ++n)
        tabs->addTab(new QLabel(QStringLiteral("Page %1").arg(n)), QStringLiteral("Tab %1").arg(n));
    window.setCentralWidget(tabs);
    QSystemTrayIcon tray(QApplication::style()->standardIcon(QStyle::SP_ComputerIcon));
    tray.show();
    window.show();
    return QApplication::exec();
}
