#include "app/ListColumns.h"

#include "app/EntryListView.h"
#include "entries/EntryListModel.h"
#include "settings/SettingsFile.h"

#include <QHeaderView>
#include <QMenu>

namespace {
// The words are written to the settings file and compared on reading, so changing one makes a
// choice stored earlier no longer match.
const QString ShownKey = QStringLiteral("Shown");

// The word a column is stored by; also the end of its action's name.
QString wordOf(EntryColumn column)
{
    switch (column) {
    case EntryColumn::Program:
        return QStringLiteral("Program");
    case EntryColumn::Serial:
        return QStringLiteral("Serial");
    case EntryColumn::Company:
        return QStringLiteral("Company");
    case EntryColumn::OS:
        return QStringLiteral("OS");
    case EntryColumn::Version:
        return QStringLiteral("Version");
    }
    return {};
}

QString widthsKey(int list)
{
    // List 0 is stored under Widths1 and list 1 under Widths2.
    return QStringLiteral("Widths%1").arg(list + 1);
}
} // namespace

ListColumns::ListColumns(EntryListView& entries, EntryListView& results, QObject* parent)
    : QObject(parent), views_{&entries, &results}
{
    for (int section = 1; section < EntryColumns::Count; ++section) {
        const EntryColumn column = EntryListModel::columnAt(section);
        auto* action = new QAction(this);
        action->setObjectName(QStringLiteral("actionColumn") + wordOf(column));
        action->setText(EntryListModel::heading(column));
        action->setCheckable(true);
        connect(action, &QAction::toggled, this,
                [this, section](bool shown) { show(section, shown); });
        actions_[std::size_t(section)] = action;
    }
    for (EntryListView* view : views_) {
        QHeaderView* header = view->header();
        // Each header has a menu of its own items: an item shared by two menus is known to
        // assistive tools through the first menu that showed it, and goes silent in the
        // other one.
        auto* menu = new QMenu(header);
        menu->setObjectName(QStringLiteral("HeaderMenu"));
        menu->setTitle(tr("Columns"));
        for (QAction* shared : actions()) {
            QAction* item = menu->addAction(shared->text());
            item->setObjectName(shared->objectName() + QStringLiteral("Item"));
            item->setCheckable(true);
            item->setChecked(shared->isChecked());
            connect(shared, &QAction::toggled, item, &QAction::setChecked);
            connect(item, &QAction::toggled, shared, &QAction::setChecked);
        }
        header->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(header, &QWidget::customContextMenuRequested, menu,
                [header, menu](const QPoint& at) {
                    // The Menu key may come as a key and as a menu event.
                    if (menu->isVisible())
                        return;
                    menu->popup(header->mapToGlobal(at));
                    // Opened from the keyboard: on its first item, which is heard with it.
                    if (header->hasFocus() && !menu->actions().isEmpty())
                        menu->setActiveAction(menu->actions().first());
                });
        // Other columns move as the user likes; Program stays first.
        connect(header, &QHeaderView::sectionMoved, this, [header] {
            if (header->visualIndex(0) != 0)
                header->moveSection(header->visualIndex(0), 0);
        });
    }
    // Program alone until the user chooses more: the list looks as it always did.
    for (int section = 1; section < EntryColumns::Count; ++section)
        show(section, false);
}

QList<QAction*> ListColumns::actions() const
{
    QList<QAction*> out;
    for (QAction* action : actions_)
        if (action)
            out << action;
    return out;
}

QAction* ListColumns::action(int section) const
{
    // With five slots the valid sections are 1 to 4; anything else gives null.
    return section > 0 && section < int(actions_.size()) ? actions_[std::size_t(section)] : nullptr;
}

void ListColumns::show(int section, bool shown)
{
    for (EntryListView* view : views_) {
        QHeaderView* header = view->header();
        if (header->count() <= section)
            continue;
        if (!shown) {
            header->setSectionHidden(section, true);
            continue;
        }
        view->showSection(section);
        // A column shown again comes back at a readable width.
        if (header->sectionSize(section) < header->minimumSectionSize())
            view->setSectionWidth(section, header->defaultSectionSize());
    }
}

void ListColumns::restore(const SettingsFile& settings)
{
    if (const auto shown = settings.listColumns(ShownKey)) {
        const QStringList words = shown->split(QLatin1Char(','), Qt::SkipEmptyParts);
        for (int section = 1; section < EntryColumns::Count; ++section)
            actions_[std::size_t(section)]->setChecked(
                words.contains(wordOf(EntryListModel::columnAt(section))));
    }
    for (int list = 0; list < 2; ++list) {
        const auto widths = settings.listColumns(widthsKey(list));
        if (!widths)
            continue;
        const QStringList numbers = widths->split(QLatin1Char(','));
        EntryListView* view = views_[std::size_t(list)];
        for (int section = 0; section < numbers.size() && section < view->header()->count();
             ++section) {
            bool ok = false;
            const int width = numbers[section].trimmed().toInt(&ok);
            if (ok && width > 0 && width <= 10000)
                view->setSectionWidth(section, width);
        }
    }
}

void ListColumns::store(SettingsFile& settings) const
{
    QStringList shown;
    for (int section = 1; section < EntryColumns::Count; ++section)
        if (actions_[std::size_t(section)]->isChecked())
            shown << wordOf(EntryListModel::columnAt(section));
    QList<std::pair<QString, QString>> values{{ShownKey, shown.join(QLatin1Char(','))}};
    for (int list = 0; list < 2; ++list) {
        const EntryListView* view = views_[std::size_t(list)];
        QStringList widths;
        // As chosen: Program is stored without the room it fills in this window.
        for (int section = 0; section < view->header()->count(); ++section)
            widths << QString::number(view->chosenSectionWidth(section));
        values.append({widthsKey(list), widths.join(QLatin1Char(','))});
    }
    settings.setListColumns(values);
}
