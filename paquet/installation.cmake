# Installation comme un jeu Unix (cmake --install, préfixe /usr/local par
# défaut) et paquet Debian (cpack -G DEB, préfixe /usr) :
#   games/glouto                      la commande, un lanceur
#   libexec/glouto/glouto             le programme du jeu
#   share/games/glouto/               le niveau livré
#   share/man/man6/glouto.6.gz        la page de manuel
#   share/doc/glouto/                 copyright et changelog
# Le paquet Debian installe en plus le programme setgid games et crée la
# table des scores partagée, GLOUTO_SCORES_PARTAGES/scores (root:games 0664,
# dans un dossier root:root 0755), par son postinst ; la purge l'enlève.
include(GNUInstallDirs)

set(GLOUTO_DOSSIER_COMMANDE games)
set(GLOUTO_DOSSIER_PROGRAMME ${CMAKE_INSTALL_LIBEXECDIR}/glouto)
set(GLOUTO_DOSSIER_NIVEAUX ${CMAKE_INSTALL_DATAROOTDIR}/games/glouto)
set(GLOUTO_DOSSIER_DOC ${CMAKE_INSTALL_DATAROOTDIR}/doc/glouto)
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# Le lanceur trouve le programme et le niveau depuis son propre dossier :
# l'installation se déplace d'un préfixe à l'autre sans rien changer.
set(NIVEAUX_DEPUIS_COMMANDE ../${GLOUTO_DOSSIER_NIVEAUX})
set(PROGRAMME_DEPUIS_COMMANDE ../${GLOUTO_DOSSIER_PROGRAMME}/glouto)
configure_file(paquet/glouto.in paquet/glouto @ONLY)

# La page de manuel et le changelog, compressés comme Debian les veut.
set(VERSION ${PROJECT_VERSION})
configure_file(paquet/glouto.6.in paquet/glouto.6 @ONLY)
find_program(GZIP gzip REQUIRED)
add_custom_command(
  OUTPUT paquet/glouto.6.gz paquet/changelog.gz
  COMMAND ${GZIP} -9n -c glouto.6 > glouto.6.gz
  COMMAND ${GZIP} -9n -c ${PROJECT_SOURCE_DIR}/paquet/changelog > changelog.gz
  DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/paquet/glouto.6 ${PROJECT_SOURCE_DIR}/paquet/changelog
  WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/paquet
  COMMENT "Page de manuel et changelog compressés")
add_custom_target(glouto_documentation ALL
  DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/paquet/glouto.6.gz
          ${CMAKE_CURRENT_BINARY_DIR}/paquet/changelog.gz)

install(PROGRAMS ${CMAKE_CURRENT_BINARY_DIR}/paquet/glouto DESTINATION ${GLOUTO_DOSSIER_COMMANDE})
install(TARGETS glouto RUNTIME DESTINATION ${GLOUTO_DOSSIER_PROGRAMME})
install(FILES Niveau1-ANSI.map DESTINATION ${GLOUTO_DOSSIER_NIVEAUX})
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/paquet/glouto.6.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES paquet/copyright ${CMAKE_CURRENT_BINARY_DIR}/paquet/changelog.gz
        DESTINATION ${GLOUTO_DOSSIER_DOC})

# Le paquet Debian.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME glouto)
set(CPACK_PACKAGE_VENDOR "Équipe Glouto")
set(CPACK_PACKAGE_CONTACT "Équipe Glouto <glouto@example.org>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "turn-based maze game for the text console, in French")
set(CPACK_PACKAGE_DESCRIPTION
    "Steer Glouto over a wrap-around board, eat every dot and keep away from\n"
    "the four ghosts. Keys act at once, arrow keys work, and the screen\n"
    "follows resizes and job control. Piped into a file, the game writes\n"
    "plain text, so it can be scripted. Bring your own level by placing a\n"
    "Niveau1-ANSI.map in the current directory.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Les scripts du paquet : le programme setgid games, la table des scores
# partagée créée à l'installation et enlevée à la purge.
set(GLOUTO_PROGRAMME_INSTALLE ${CPACK_PACKAGING_INSTALL_PREFIX}/${GLOUTO_DOSSIER_PROGRAMME}/glouto)
configure_file(paquet/postinst.in paquet/debian/postinst @ONLY)
configure_file(paquet/postrm.in paquet/debian/postrm @ONLY)
file(CHMOD ${CMAKE_CURRENT_BINARY_DIR}/paquet/debian/postinst
     ${CMAKE_CURRENT_BINARY_DIR}/paquet/debian/postrm
     PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                 WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_CURRENT_BINARY_DIR}/paquet/debian/postinst
                                       ${CMAKE_CURRENT_BINARY_DIR}/paquet/debian/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
