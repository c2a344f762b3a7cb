#include "WindowAccessibility.h"

#include <QAccessibleWidget>
#include <QWidget>

namespace {

QAccessibleInterface *windowInterface(const QString &className, QObject *object)
{
    // Asked for QWidget itself only once no class further down (the form's
    // own, QDialog, QMainWindow...) has an interface: a plain widget.
    auto *widget = qobject_cast<QWidget *>(object);
    if (!widget || !widget->isWindow() || className != QLatin1String("QWidget"))
        return nullptr;
    return new QAccessibleWidget(widget, QAccessible::Window);
}

}  // namespace

void InstallWindowAccessibility()
{
    QAccessible::installFactory(windowInterface);  // a factory installed once stays once
}
