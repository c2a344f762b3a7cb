#include "RuleAccessibility.h"

#include <QAccessibleWidget>
#include <QFrame>

namespace {

class RuleAccessible : public QAccessibleWidget {
public:
    explicit RuleAccessible(QWidget *rule) : QAccessibleWidget(rule, QAccessible::Separator) {}
    QString text(QAccessible::Text) const override { return {}; }
};

QAccessibleInterface *ruleInterface(const QString &className, QObject *object)
{
    // Only a frame itself; labels and other frames' subclasses keep theirs.
    auto *frame = qobject_cast<QFrame *>(object);
    if (!frame || className != QLatin1String("QFrame"))
        return nullptr;
    if (frame->frameShape() != QFrame::HLine && frame->frameShape() != QFrame::VLine)
        return nullptr;
    return new RuleAccessible(frame);
}

}  // namespace

void InstallRuleAccessibility()
{
    QAccessible::installFactory(ruleInterface);  // a factory installed once stays once
}
