// The pictures the application draws for itself: the 14 toolbar button images (16 x 15 pixels, in
// button order) and the application icon.
#pragma once

#include <QIcon>
#include <QPixmap>

enum : int { kToolbarImageCount = 14, kToolbarImageWidth = 16, kToolbarImageHeight = 15 };

// Button image nIndex (0 Open, 1 Save As, 2 Copy, 3 Print, 4 About, 5 Context Help, 6 Zoom,
// 7 Image Info, 8 Brightness, 9 Scan Back, 10 Previous, 11 Stop Scan, 12 Next, 13 Scan Forward).
QPixmap ToolbarImage(int nIndex);

// Icon resource 2: a ringed planet.
QPixmap AppIconPixmap(int nSize = 32);
QIcon AppIcon();
