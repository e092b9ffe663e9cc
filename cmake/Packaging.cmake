# The Debian package that `cpack` builds from the install rules (scripts/package.sh):
# numira_<version>_<arch>.deb, installing under /usr. dpkg-shlibdeps finds the
# dependencies from the libraries the program links (Qt; SimpleIni is a header only).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME numira)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Quarvel AB")
set(CPACK_PACKAGE_CONTACT "Quarvel AB <numira@quarvel.example>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt draws SVG pictures through a plugin the program does not link: the icon theme's
# scalable icons, and the program's own where the theme has none.
set(CPACK_DEBIAN_PACKAGE_DEPENDS libqt6svg6)
# xdg-open opens the home page from the About panel; Qt's own translations name the keys
# and the standard dialogs' texts in the user's language ("Strg+S").
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://www.quarvel.example/numira)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "register of software registration details
Numira keeps a register of software licences: for each program its name, its
serial or licence key (one or more lines), the company, the operating system
and the version, in a compact list file (.nrq) that opens quickly even with a
million entries. Entries can be searched, edited and renamed, imported from
another list or from CSV, JSON, XLSX, ODS and KeePass 2 XML (xml) files
(spreadsheets, password managers), and exported as CSV, JSON, XLSX, ODS or
KeePass 2 XML. Every save keeps the version it
replaces, and a list left unsaved by a crash is restored at the next start.

The command numira-cli works on lists without a window; its commands are
list, show, find, check, export, import, add, backups, restore, lock and unlock:
a list can be locked with OpenPGP (GnuPG), so that only its owner reads it.")

include(CPack)
