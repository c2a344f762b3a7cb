/*
 * Fixes a form's font at the pixel height its point size has at 96 dpi.
 */
#include "DesignedFont.h"

#include <QFont>
#include <QWidget>

void UseDesignedPixelFont(QWidget &form)
{
    constexpr double DesignedDpi = 96.0;
    QFont font = form.font();
    // A font sized in pixels reports -1 and stays as it is; 9 pt becomes 12 px.
    if (font.pointSizeF() > 0) {
        font.setPixelSize(qRound(font.pointSizeF() * DesignedDpi / 72.0));
        form.setFont(font);
    }
}
