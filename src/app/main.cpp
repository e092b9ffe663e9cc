#include "app/AppEnvironment.h"
#include "app/TForm1.h"
#include "ui/QtUserPrompts.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Numira"));
    QtUserPrompts prompts;
    TForm1 Form1(AppEnvironment::fromApplication(), prompts);
    prompts.setParentWidget(&Form1);
    Form1.show();
    return QApplication::exec();
}
