#pragma once

#include <QIcon>

// The program's icon: the installed one of the icon theme, as the desktop
// entry names it, else the copy built into the program.
QIcon programIcon();
