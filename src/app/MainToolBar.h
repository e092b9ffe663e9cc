#pragma once

#include <QToolBar>

class QAction;
class QComboBox;

// The window's toolbar: one action per button (each tool button named like its action
// and known to assistive tools by its caption), with its key, and the box of recent
// lists. Search and About stay pressed while their mode is on. The window connects the
// actions to its handlers.
class MainToolBar : public QToolBar
{
    Q_OBJECT
public:
    explicit MainToolBar(QWidget* parent);

    QAction* newAction() const { return btnNew; }
    QAction* loadAction() const { return btnLoad; }
    QAction* saveAction() const { return btnSave; }
    QAction* saveAsAction() const { return btnSaveAs; }
    QAction* addEntryAction() const { return btnAdd; }
    QAction* importAction() const { return btnImport; }
    QAction* exportAction() const { return btnExport; }
    QAction* searchAction() const { return btnSearch; }
    QAction* aboutAction() const { return btnAbout; }
    QComboBox* pathBox() const { return PathComboBox; }

private:
    QAction* btnNew = nullptr;
    QAction* btnLoad = nullptr;
    QAction* btnSave = nullptr;
    QAction* btnSaveAs = nullptr;
    QAction* btnAdd = nullptr;
    QAction* btnImport = nullptr;
    QAction* btnExport = nullptr;
    QAction* btnSearch = nullptr;
    QAction* btnAbout = nullptr;
    QComboBox* PathComboBox = nullptr;
};
