#pragma once

#include "app/EntryListView.h"
#include "app/TForm1.h"
#include "format/Cp1252.h"
#include "support/FakePrompts.h"
#include "support/TempDir.h"

#include <QDir>
#include <QItemSelectionModel>
#include <QtTest>

#include <memory>

// A main window over a scratch program folder, answered by FakePrompts.
struct WindowFixture
{
    TempDir dir;
    FakePrompts prompts;
    std::unique_ptr<TForm1> form;

    // The file type counts as registered unless a test says otherwise, so that windows
    // made for other tests leave the desktop registration alone.
    explicit WindowFixture(bool registered = true)
    {
        QDir().mkpath(programDir());
        if (registered)
            dir.write(QStringLiteral("prog/Numira.ini"), "[Main]\nReggedFileTypes=1\n");
    }
    ~WindowFixture()
    {
        if (form)
            form->close();
    }

    QString programDir() const { return dir.file(QStringLiteral("prog")); }

    TForm1& make(const QStringList& arguments = {})
    {
        AppEnvironment env;
        env.programDir = programDir() + QLatin1Char('/');
        env.locations = FileLocations::inOneFolder(programDir());
        env.programPath = programDir() + QStringLiteral("/numira");
        env.arguments = arguments;
        form = std::make_unique<TForm1>(env, prompts);
        return *form;
    }
    // Builds the window and runs the first activation's choice of list.
    TForm1& start(const QStringList& arguments = {})
    {
        make(arguments);
        form->FormActivate();
        return *form;
    }

    template <typename T> T* child(const char* name) const
    {
        T* w = form->findChild<T*>(QString::fromLatin1(name));
        if (!w)
            qFatal("no child %s", name);
        return w;
    }
    EntryListView* list() const { return child<EntryListView>("ListView1"); }

    // The captions of a list's rows, top to bottom.
    QStringList captions(const char* view = "ListView1") const
    {
        QStringList out;
        auto* model = child<EntryListView>(view)->model();
        for (int r = 0; r < model->rowCount(); ++r)
            out << model->index(r, 0).data().toString();
        return out;
    }
    int rowOf(const QString& caption, int nth = 0) const
    {
        const QStringList c = captions();
        int seen = 0;
        for (int r = 0; r < c.size(); ++r)
            if (c[r] == caption && seen++ == nth)
                return r;
        return -1;
    }
    // Selects the given rows the way a click would, then shows the entry.
    void selectRows(const QList<int>& rows, const char* view = "ListView1")
    {
        auto* v = child<EntryListView>(view);
        v->selectionModel()->clearSelection();
        for (int r : rows)
            v->selectionModel()->select(v->model()->index(r, 0),
                                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
        if (!rows.isEmpty())
            v->selectionModel()->setCurrentIndex(v->model()->index(rows.last(), 0),
                                                 QItemSelectionModel::NoUpdate);
    }
    void click(int row)
    {
        selectRows({row});
        form->ListView1Click();
    }
    QString listFile(const QString& name, const QByteArray& bytes) const
    {
        return dir.write(name, bytes);
    }
};
