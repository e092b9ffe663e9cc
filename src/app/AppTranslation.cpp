#include "app/AppTranslation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace {
bool installOne(QCoreApplication& app, const QString& name, const QString& folder)
{
    auto* translator = new QTranslator(&app);
    if (!translator->load(QLocale(), name, QStringLiteral("_"), folder)) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    return true;
}
} // namespace

bool AppTranslation::install(QCoreApplication& app)
{
    installOne(app, QStringLiteral("qtbase"), QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    // English plural forms under every language: a language without a translation of its
    // own still reads "1 item", "2 items". Installed first, so any other comes before it.
    auto* english = new QTranslator(&app);
    if (english->load(QStringLiteral("numira_en"), QStringLiteral(":/i18n")))
        QCoreApplication::installTranslator(english);
    else
        delete english;
    // Embedded by the build from the translations folder.
    return installOne(app, QStringLiteral("numira"), QStringLiteral(":/i18n"));
}
