#pragma once

#include <QIcon>

// The program's icon, resource MAINICON, with a picture for every size of
// the icon set, from which window managers and task bars take the size they
// draw. Null where the program has no MAINICON.
QIcon ProgramIcon();
