#include "program_icon.h"

#include <QImageReader>
#include <QPixmap>

QIcon programIcon()
{
    // PNG files made once from packaging/talvik90.svg: an SVG icon needs
    // Qt's SVG plugin, which the program would have to depend on. Read as
    // PNG by name: a reader left to guess the format loads every image
    // plugin Qt has (the SVG one with Qt Svg) just to ask each one.
    QIcon builtIn;
    for (const int size : {16, 32, 48, 64, 128}) {
        QImageReader reader(QStringLiteral(":/talvik90/talvik90-%1.png").arg(size), "png");
        reader.setAutoDetectImageFormat(false);
        builtIn.addPixmap(QPixmap::fromImage(reader.read()));
    }
    return QIcon::fromTheme(QStringLiteral("talvik90"), builtIn);
}
