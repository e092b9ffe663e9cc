#include "app/MainToolBar.h"

#include "ui/NamedComboBox.h"
#include "ui/ThemeIcon.h"

#include <QAction>

MainToolBar::MainToolBar(QWidget* parent) : QToolBar(parent)
{
    setObjectName(QStringLiteral("ToolBar1"));
    setMovable(false);
    setFloatable(false);
    setMinimumHeight(41);
    // The pictures at the style's toolbar size: the theme's, or ours, drawn to any size.
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    QFont captionFont = font();
    captionFont.setPointSizeF(captionFont.pointSizeF() * 0.85);
    setFont(captionFont);

    // The desktop's pictures, ours where its theme has none.
    const auto icon = [](const char* themeName) {
        return ThemeIcon::icon(QString::fromLatin1(themeName));
    };
    // The actions belong to the window, so that their keys work wherever the focus is.
    const auto action = [this, parent](const char* name, const QString& caption,
                                       const QString& hint, const QIcon& picture,
                                       const QKeySequence& shortcut) {
        auto* a = new QAction(picture, caption, parent);
        a->setObjectName(QString::fromLatin1(name));
        a->setToolTip(hint);
        a->setShortcut(shortcut);
        QToolBar::addAction(a);
        QWidget* b = widgetForAction(a);
        b->setObjectName(a->objectName());
        b->setAccessibleName(caption);
        return a;
    };
    btnNew =
        action("btnNew", tr("New"), tr("Create New File"), icon("document-new"), QKeySequence::New);
    btnLoad =
        action("btnLoad", tr("Load"), tr("Load File"), icon("document-open"), QKeySequence::Open);
    btnSave = action("btnSave", tr("Save"), tr("Save current file"), icon("document-save"),
                     QKeySequence::Save);
    btnSaveAs = action("btnSaveAs", tr("Save as"), tr("Save file as..."), icon("document-save-as"),
                       QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    addSeparator();
    btnAdd = action("btnAdd", tr("Add"), tr("Add entry to file"), icon("list-add"),
                    QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N));
    // Insert as well, the old key; but screen readers take Insert as their own modifier,
    // so the key shown first is one they leave alone (Ctrl+N is New, Ctrl+I Import).
    btnAdd->setShortcuts({btnAdd->shortcut(), QKeySequence(Qt::Key_Insert)});
    btnImport = action("btnImport", tr("Import"), tr("Import file into list"),
                       icon("document-import"), QKeySequence(Qt::CTRL | Qt::Key_I));
    btnExport = action("btnExport", tr("Export"), tr("Export list to CSV or JSON"),
                       icon("document-export"), QKeySequence(Qt::CTRL | Qt::Key_E));
    addSeparator();
    btnSearch =
        action("btnSearch", tr("Search"), tr("Search file"), icon("edit-find"), QKeySequence::Find);
    btnSearch->setCheckable(true);
    addSeparator();
    btnAbout =
        action("btnAbout", tr("About"), tr("About"), icon("help-about"), QKeySequence(Qt::Key_F1));
    btnAbout->setCheckable(true);
    addSeparator();
    PathComboBox = new NamedComboBox(this);
    PathComboBox->setObjectName(QStringLiteral("PathComboBox"));
    PathComboBox->setAccessibleName(tr("Recent lists"));
    PathComboBox->setAccessibleDescription(
        tr("Picking a list here opens it; a path typed here is not opened. Use Open for "
           "another list."));
    PathComboBox->setEditable(true);
    PathComboBox->setInsertPolicy(QComboBox::NoInsert);
    PathComboBox->setMinimumWidth(160);
    PathComboBox->setMaximumWidth(321);
    PathComboBox->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    addWidget(PathComboBox);
    addSeparator();
}
