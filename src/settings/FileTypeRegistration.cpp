/*
 * Ties the extension key to the type name first, because the registry may need that link to make
 * sense of the type's icon, verb and command keys that follow. Nothing counts as registered until
 * the commit returns.
 */
#include "settings/FileTypeRegistration.h"

void RegisterFileType(Registry& registry, const QString& programPath,
                      const std::function<void()>& registered)
{
    const QString typeName = QStringLiteral("Numira List");
    registry.chooseRoot(Registry::Root::ClassesRoot);

    registry.openKey(QStringLiteral("\\.NRQ"));
    registry.setDefaultValue(typeName);
    registry.closeKey();

    registry.openKey(QStringLiteral("\\Numira List"));
    registry.setDefaultValue(typeName);

    registry.openKey(QStringLiteral("\\Numira List\\DefaultIcon"));
    registry.setDefaultValue(programPath + QStringLiteral(",0"));
    registry.closeKey();

    registry.openKey(QStringLiteral("\\Numira List\\Shell"));
    registry.setDefaultValue(QStringLiteral("Open"));

    // Relative: the key under the Shell key just opened.
    registry.openKey(QStringLiteral("Open\\Command"));
    // With programPath /opt/numira the value is /opt/numira "%1", the file being one quoted
    // argument.
    registry.setDefaultValue(programPath + QStringLiteral(" \"%1\""));

    registry.commit();

    if (registered)
        registered();
    registry.release();
}
