// iconrender <qrc to write> <svg>...: draws each SVG icon at the sizes the windows show it and
// writes them as PNG files beside a resource file that lists them under /drawn, at the SVG's
// own resource path (/drawn/icons/tab_log-16.png for icons/tab_log.svg).
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <cstdio>

namespace {

// Tabs 16, the terminal's and the dialogs' tools 24, the main toolbar 28; the window icon asks
// for 16, 24, 32 and 48.
constexpr int Sides[] = {16, 24, 28, 32, 48};

// As the program's SVG icon draws it: the whole picture scaled into a transparent square.
QImage drawn(QSvgRenderer &svg, int side)
{
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    svg.render(&painter);
    return image;
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() < 3) {
        std::fprintf(stderr, "usage: iconrender <qrc to write> <svg>...\n");
        return 2;
    }
    const QFileInfo qrc(arguments.at(1));
    const QDir folder = qrc.absoluteDir();
    QString listed;
    for (const QString &file : arguments.mid(2)) {
        QSvgRenderer svg(file);
        if (!svg.isValid()) {
            std::fprintf(stderr, "iconrender: %s is not a valid SVG file\n", qPrintable(file));
            return 1;
        }
        const QString base = QFileInfo(file).completeBaseName();
        for (const int side : Sides) {
            const QString name = QStringLiteral("%1-%2.png").arg(base).arg(side);
            if (!drawn(svg, side).save(folder.filePath(name), "PNG")) {
                std::fprintf(stderr, "iconrender: cannot write %s\n", qPrintable(folder.filePath(name)));
                return 1;
            }
            listed += QStringLiteral("        <file>%1</file>\n").arg(name);
        }
    }
    QFile out(qrc.absoluteFilePath());
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        std::fprintf(stderr, "iconrender: cannot write %s\n", qPrintable(qrc.absoluteFilePath()));
        return 1;
    }
    out.write(QStringLiteral("<RCC>\n    <qresource prefix=\"/drawn/icons\">\n%1    </qresource>\n</RCC>\n")
                  .arg(listed)
                  .toUtf8());
    return out.error() == QFileDevice::NoError ? 0 : 1;
}
