#pragma once

class QWidget;

// Forms are laid out in pixels at 96 dpi, so their font must keep its pixel
// height on any screen: the designed point size becomes a fixed pixel size.
void UseDesignedPixelFont(QWidget &form);
