#include "program_icon.h"

QIcon programIcon()
{
    // PNG files made once from packaging/talvik90.svg: an SVG icon needs
    // Qt's SVG plugin, which the program would have to depend on.
    QIcon builtIn;
    for (const int size : {16, 32, 48, 64, 128})
        builtIn.addFile(QStringLiteral(":/talvik90/talvik90-%1.png").arg(size), QSize(size, size));
    return QIcon::fromTheme(QStringLiteral("talvik90"), builtIn);
}
