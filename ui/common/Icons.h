#pragma once
// The program's own pictures, drawn in code so they stay sharp at any scale and need no
// image files at run time: toolbar icons, the zoom cursors and the application icon.

#include <QCursor>
#include <QIcon>
#include <QString>

namespace tesmar::ui {

// The icon of the toolbar button with this object name ("BitOpen", "SpeedIn", ...), drawn at
// 22 x 22 with a 2x version for high-DPI screens; a null icon for a name it does not know.
QIcon ToolButtonIcon(const QString& objectName);

// Cursor of the plot's zoom modes: 1 zoom in, 2 zoom out, 3 re-centre. 32 x 32, black outline
// around white so it shows on any plot colour; the hot spot is the lens or crosshair centre.
// Any other number gives the ordinary arrow.
QCursor ZoomCursor(int number);

// The program icon, a small stylised recurrence plot, at 16, 32, 48, 64, 128 and 256 pixels.
QIcon ApplicationIcon();

}  // namespace tesmar::ui
