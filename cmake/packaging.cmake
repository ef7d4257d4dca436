# `cpack -G DEB` in the build folder makes the Debian package kesp: what
# `cmake --install` puts in place, under /usr.
set(CPACK_PACKAGE_NAME kesp)
set(CPACK_PACKAGE_VENDOR Kesp)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "customer file with follow-up reminders")
set(CPACK_PACKAGE_DESCRIPTION "Kesp keeps a small business's file of customers and reminds the
operator of follow-up visits. Its texts are Simplified Chinese; the data lives
in a per-user SQLite file or in a shared PostgreSQL database.")
set(CPACK_PACKAGE_CONTACT "Kesp <kesp@localhost>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
# The libraries the binaries link come from dpkg-shlibdeps. Named here: Qt's
# database drivers, plug-ins that no binary links, Unicode's readings of Chinese
# characters, a file the pinyin search reads, and a Chinese font, without
# which every text would show as boxes. Qt's own translations are only
# recommended: without them the program runs with Qt's buttons in English.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6sql6-sqlite, libqt6sql6-psql, unicode-data, fonts-wqy-microhei | fonts-noto-cjk")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")
include(CPack)
