#pragma once

class QCoreApplication;

// The program speaks the user's language where a translation of it ships: its own,
// embedded in the program, and Qt's for the standard buttons and dialogs when the
// system has it. English, the language of the sources, needs only its plural forms,
// which are installed under every language.
namespace AppTranslation {

// Installs into `app` the translations for the default locale (QLocale()), which
// follows the system's language settings unless the program set another. Returns
// whether the program's own translation was found; a missing one leaves English.
bool install(QCoreApplication& app);

} // namespace AppTranslation
