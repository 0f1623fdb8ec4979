#pragma once

#include <QIcon>

namespace orrindale::gui {

// The program's own icon (window, About box), drawn so that it needs no image file.
QIcon AppIcon();

// Icons of the commands. The desktop's icon theme supplies them when the platform named one;
// otherwise the program draws its own set, so the tool bar looks the same everywhere.
enum class CommandIcon {
    Open,
    Database,
    Headers,
    Filter,
    AddFilter,
    Sort,
    Export,
    Find,
    GoTo,
    Details,
    About,
    Exit
};
QIcon Icon(CommandIcon which);

}  // namespace orrindale::gui
