#pragma once

#include <QIcon>
#include <QStyle>

namespace orrindale::gui {

// The program's own icon (window, About box), drawn so that it needs no image file.
QIcon AppIcon();
// An icon of the desktop's theme, or Qt's standard icon when the theme has none.
QIcon ThemeIcon(const char* name, QStyle::StandardPixmap fallback);
// A funnel, with a plus sign when add is set; the theme's filter icon when it has one.
QIcon FilterIcon(bool add);
// Picks an installed icon theme when the platform named none that has the common icons.
void ChooseIconTheme();

}  // namespace orrindale::gui
