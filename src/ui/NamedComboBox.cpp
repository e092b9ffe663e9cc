/*
 * Gives the combo box its own accessible interface, which reads label, choice and state from the
 * live box each time it is asked. setValueSpoken(true) adds the choice to the name or description
 * and connects changes of the index to a name event and an Announcer. The interface answers
 * questions, while the connected handler tells of changes.
 */
#include "ui/NamedComboBox.h"

#include "ui/Announcer.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QLineEdit>

namespace {
class NamedComboBoxAccessible : public QAccessibleWidget
{
public:
    explicit NamedComboBoxAccessible(NamedComboBox* box)
        : QAccessibleWidget(box, QAccessible::ComboBox)
    {
    }

    QComboBox* box() const { return static_cast<QComboBox*>(widget()); }

    QString text(QAccessible::Text t) const override
    {
        const auto* named = static_cast<const NamedComboBox*>(box());
        const QString value = box()->currentText();
        // An empty choice counts as not spoken, so the name stays "Separator" and does not become
        // "Separator: ".
        const bool spoken = named->valueSpoken() && !value.isEmpty();
        switch (t) {
        case QAccessible::Name:
            // An editable box keeps its bare label as name; its text is still given as description
            // and value.
            if (spoken && !box()->isEditable())
                return NamedComboBox::tr("%1: %2").arg(box()->accessibleName(), value);
            return box()->accessibleName();
        case QAccessible::Description:
            // Screen readers read a box by its label and tell a change of its description.
            if (spoken && box()->accessibleDescription().isEmpty())
                return value;
            return QAccessibleWidget::text(t);
        case QAccessible::Value:
            return box()->currentText();
        default:
            return QAccessibleWidget::text(t);
        }
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        // The base class knows only a general widget, so the combo box's own states are filled in
        // here.
        s.editable = box()->isEditable();
        s.expandable = true;
        s.expanded = box()->view() && box()->view()->isVisible();
        return s;
    }

    QStringList actionNames() const override { return {showMenuAction(), setFocusAction()}; }
    void doAction(const QString& name) override
    {
        // Only the popup is handled here; setting the focus is left to the base class.
        if (name == showMenuAction())
            box()->showPopup();
        else
            QAccessibleWidget::doAction(name);
    }
};

QAccessibleInterface* makeInterface(const QString& className, QObject* object)
{
    // Qt asks with the class name and then those of its base classes, so a subclass is found under
    // this name too.
    if (className == QLatin1String("NamedComboBox"))
        if (auto* box = qobject_cast<NamedComboBox*>(object))
            return new NamedComboBoxAccessible(box);
    return nullptr;
}
} // namespace

NamedComboBox::NamedComboBox(QWidget* parent) : QComboBox(parent)
{
    // Runs once for the whole program, at the first box made.
    static const bool installed = [] {
        QAccessible::installFactory(makeInterface);
        return true;
    }();
    Q_UNUSED(installed);
}

void NamedComboBox::setValueSpoken(bool spoken)
{
    if (spoken == valueSpoken_)
        return;
    valueSpoken_ = spoken;
    if (!spoken)
        return;
    // Made on first need and kept; as a child of the box it is deleted with it.
    if (!announcer_)
        announcer_ = new Announcer(this);
    connect(this, &QComboBox::currentIndexChanged, this, [this] {
        // Boxes being set up say nothing; only a change the user can hear matters.
        if (!valueSpoken_ || !isVisible())
            return;
        // An editable box's name does not contain the choice, so there is no name change to tell.
        if (!isEditable()) {
            QAccessibleEvent named(this, QAccessible::NameChanged);
            QAccessible::updateAccessibility(&named);
        }
        // Screen readers say nothing of a box's new choice, nor of its name or description
        // changing: the choice is said for the user who made it.
        if (hasFocus())
            announcer_->announce(currentText());
    });
}
