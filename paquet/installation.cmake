# Installation comme un jeu Unix (cmake --install, préfixe /usr/local par
# défaut) et paquet Debian (cpack -G DEB, préfixe /usr) :
#   games/glouto                      la commande, un lanceur
#   libexec/glouto/glouto             le programme du jeu
#   share/games/glouto/               les niveaux livrés (NiveauN-ANSI.map)
#   share/man/man6/glouto.6.gz        la page de manuel, en anglais
#   share/man/fr/man6/glouto.6.gz     la même, en français
#   share/doc/glouto/                 copyright et changelog
#   share/applications/glouto.desktop l'entrée du menu des bureaux
#   share/icons/hicolor/…/apps/       l'icône : SVG, et PNG 32 et 64 pixels
#   share/metainfo/                   les métadonnées AppStream
# Le paquet Debian rend en plus le programme setgid games et crée la table
# des scores partagée, GLOUTO_SCORES_PARTAGES/scores (root:games 0660, dans
# un dossier root:root 0755), par son postinst ; la purge l'enlève.
include(GNUInstallDirs)

set(GLOUTO_DOSSIER_COMMANDE games)
set(GLOUTO_DOSSIER_PROGRAMME ${CMAKE_INSTALL_LIBEXECDIR}/glouto)
set(GLOUTO_DOSSIER_NIVEAUX ${CMAKE_INSTALL_DATAROOTDIR}/games/glouto)
set(GLOUTO_DOSSIER_DOC ${CMAKE_INSTALL_DATAROOTDIR}/doc/glouto)
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# Le lanceur trouve le programme depuis son propre dossier, et le programme
# ses niveaux depuis le sien : l'installation se déplace d'un préfixe à
# l'autre sans rien changer.
set(PROGRAMME_DEPUIS_COMMANDE ../${GLOUTO_DOSSIER_PROGRAMME}/glouto)
configure_file(paquet/glouto.in paquet/glouto @ONLY)
file(RELATIVE_PATH GLOUTO_NIVEAUX_DEPUIS_PROGRAMME
     ${CMAKE_INSTALL_PREFIX}/${GLOUTO_DOSSIER_PROGRAMME}
     ${CMAKE_INSTALL_PREFIX}/${GLOUTO_DOSSIER_NIVEAUX})

# Les pages de manuel, en anglais (celle de « man glouto » par défaut) et en
# français (celle d'une locale française), et le changelog, compressés comme
# Debian les veut.
set(VERSION ${PROJECT_VERSION})
configure_file(paquet/glouto.en.6.in paquet/en/glouto.6 @ONLY)
configure_file(paquet/glouto.fr.6.in paquet/fr/glouto.6 @ONLY)
find_program(GZIP gzip REQUIRED)
add_custom_command(
  OUTPUT paquet/en/glouto.6.gz paquet/fr/glouto.6.gz paquet/changelog.gz
  COMMAND ${GZIP} -9n -c en/glouto.6 > en/glouto.6.gz
  COMMAND ${GZIP} -9n -c fr/glouto.6 > fr/glouto.6.gz
  COMMAND ${GZIP} -9n -c ${PROJECT_SOURCE_DIR}/paquet/changelog > changelog.gz
  DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/paquet/en/glouto.6 ${CMAKE_CURRENT_BINARY_DIR}/paquet/fr/glouto.6
          ${PROJECT_SOURCE_DIR}/paquet/changelog
  WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/paquet
  COMMENT "Pages de manuel et changelog compressés")
add_custom_target(glouto_documentation ALL
  DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/paquet/en/glouto.6.gz
          ${CMAKE_CURRENT_BINARY_DIR}/paquet/fr/glouto.6.gz
          ${CMAKE_CURRENT_BINARY_DIR}/paquet/changelog.gz)

install(PROGRAMS ${CMAKE_CURRENT_BINARY_DIR}/paquet/glouto DESTINATION ${GLOUTO_DOSSIER_COMMANDE})
install(TARGETS glouto RUNTIME DESTINATION ${GLOUTO_DOSSIER_PROGRAMME})
# Tous les niveaux livrés, le premier compris ; à défaut (niveaux/ absent),
# le niveau de la racine.
if(GLOUTO_NIVEAUX)
  install(FILES ${GLOUTO_NIVEAUX} DESTINATION ${GLOUTO_DOSSIER_NIVEAUX})
else()
  install(FILES Niveau1-ANSI.map DESTINATION ${GLOUTO_DOSSIER_NIVEAUX})
endif()
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/paquet/en/glouto.6.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/paquet/fr/glouto.6.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/fr/man6)
install(FILES paquet/copyright ${CMAKE_CURRENT_BINARY_DIR}/paquet/changelog.gz
        DESTINATION ${GLOUTO_DOSSIER_DOC})

# Le menu des bureaux : l'entrée (un jeu qui s'ouvre dans un terminal) et
# l'icône, dessinée en SVG et rendue en PNG de 32 et 64 pixels par
# rsvg-convert (paquet Debian librsvg2-bin) ; sans lui, le SVG seul.
install(FILES paquet/glouto.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES paquet/glouto.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
find_program(RSVG_CONVERT rsvg-convert)
if(RSVG_CONVERT)
  set(_icones)
  foreach(_taille 32 64)
    set(_png ${CMAKE_CURRENT_BINARY_DIR}/paquet/icones/${_taille}x${_taille}/glouto.png)
    add_custom_command(
      OUTPUT ${_png}
      COMMAND ${CMAKE_COMMAND} -E make_directory icones/${_taille}x${_taille}
      COMMAND ${RSVG_CONVERT} -w ${_taille} -h ${_taille} -o ${_png}
              ${PROJECT_SOURCE_DIR}/paquet/glouto.svg
      DEPENDS ${PROJECT_SOURCE_DIR}/paquet/glouto.svg
      WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/paquet
      COMMENT "Icône de ${_taille} pixels")
    install(FILES ${_png}
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${_taille}x${_taille}/apps)
    list(APPEND _icones ${_png})
  endforeach()
  add_custom_target(glouto_icones ALL DEPENDS ${_icones})
else()
  message(STATUS "rsvg-convert introuvable : l'icône n'est installée qu'en SVG")
endif()

# Les métadonnées AppStream. Chaque entrée de paquet/changelog est une version,
# avec la date de son entrée (jamais celle de la construction) ; la plus
# récente doit être celle de project(VERSION).
set(GLOUTO_ID_APPSTREAM org.glouto.glouto)
file(STRINGS ${PROJECT_SOURCE_DIR}/paquet/changelog _lignes ENCODING UTF-8)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/paquet/changelog)
set(_mois Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
set(_version "")
set(_versions "")
set(GLOUTO_VERSIONS_APPSTREAM "")
foreach(_ligne IN LISTS _lignes)
  if(_ligne MATCHES "^glouto \\(([^)]+)\\)")
    set(_version "${CMAKE_MATCH_1}")
  elseif(_ligne MATCHES "^ -- .*  [A-Z][a-z][a-z], ([0-9]+) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ")
    set(_jour "${CMAKE_MATCH_1}")
    set(_annee "${CMAKE_MATCH_3}")
    list(FIND _mois "${CMAKE_MATCH_2}" _numero)
    if(_version STREQUAL "" OR _numero LESS 0)
      message(FATAL_ERROR "paquet/changelog : ligne de signature illisible : ${_ligne}")
    endif()
    math(EXPR _numero "${_numero} + 1")
    if(_numero LESS 10)
      set(_numero "0${_numero}")
    endif()
    if(_jour LESS 10)
      set(_jour "0${_jour}")
    endif()
    string(APPEND GLOUTO_VERSIONS_APPSTREAM
           "    <release version=\"${_version}\" date=\"${_annee}-${_numero}-${_jour}\"/>\n")
    list(APPEND _versions "${_version}")
    set(_version "")
  endif()
endforeach()
if(NOT _versions)
  message(FATAL_ERROR "paquet/changelog : aucune entrée lisible")
endif()
list(GET _versions 0 _derniere)
if(NOT _derniere STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "paquet/changelog commence par la version ${_derniere}, "
                      "project(VERSION) dit ${PROJECT_VERSION} : il faut une entrée pour celle-ci")
endif()
configure_file(paquet/glouto.metainfo.xml.in paquet/${GLOUTO_ID_APPSTREAM}.metainfo.xml @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/paquet/${GLOUTO_ID_APPSTREAM}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# Le paquet Debian, reproductible : les mêmes sources donnent les mêmes
# octets, quels que soient le dossier, l'heure et le umask de la construction.
#
# La date de chaque fichier (et de chaque membre de l'archive) est
# SOURCE_DATE_EPOCH, que CPack lit dans l'environnement : celle de
# l'environnement si elle y est, sinon la date du dernier commit, sinon (des
# sources sans git) celle du changelog. Elle est prise ici et passée à cpack
# par paquet/cpack_projet.cmake ; un nouveau commit refait le configure.
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(GLOUTO_SOURCE_DATE_EPOCH "$ENV{SOURCE_DATE_EPOCH}")
else()
  find_package(Git QUIET)
  if(GIT_FOUND)
    execute_process(
      COMMAND ${GIT_EXECUTABLE} log -1 --format=%ct
      WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
      OUTPUT_VARIABLE GLOUTO_SOURCE_DATE_EPOCH
      OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    execute_process(
      COMMAND ${GIT_EXECUTABLE} rev-parse --path-format=absolute --git-path logs/HEAD
      WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
      OUTPUT_VARIABLE _journal_head
      OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(_journal_head AND EXISTS "${_journal_head}")
      set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${_journal_head}")
    endif()
  endif()
  if(NOT GLOUTO_SOURCE_DATE_EPOCH MATCHES "^[0-9]+$")
    file(TIMESTAMP ${PROJECT_SOURCE_DIR}/paquet/changelog GLOUTO_SOURCE_DATE_EPOCH "%s" UTC)
  endif()
endif()
set(CPACK_GLOUTO_SOURCE_DATE_EPOCH ${GLOUTO_SOURCE_DATE_EPOCH})
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/paquet/cpack_projet.cmake)

# Les droits des fichiers empaquetés ne dépendent pas du umask : une fois tout
# installé dans le dossier de CPack, paquet/normaliser.cmake met les dossiers
# à 755 et les fichiers à 644 (755 s'ils sont exécutables), sans bit setuid,
# setgid ni sticky, puis donne leurs droits particuliers aux chemins de
# CPACK_GLOUTO_DROITS : des paires « droits:chemin », le chemin relatif au
# préfixe (/usr) ou absolu, par exemple « 2755:libexec/glouto/glouto ».
# CPack écrit tout au nom de root:root : un groupe (games) se donne dans le
# postinst, par dpkg-statoverride, et lintian signale un setgid root
# (elevated-privileges) tant qu'il n'a pas son groupe.
set(CPACK_GLOUTO_DROITS "")
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/paquet/normaliser.cmake)
# Les membres de l'archive .deb elle-même : paquet/droits_archive.cmake.
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/paquet/droits_archive.cmake)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME glouto)
set(CPACK_PACKAGE_VENDOR "Équipe Glouto")
set(CPACK_PACKAGE_CONTACT "Équipe Glouto <glouto@example.org>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "turn-based maze game for the text console, in French")
# Les morceaux mis bout à bout par string(CONCAT) : set() en ferait une liste,
# et défaire la liste ôterait aussi les points-virgules du texte.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Steer Glouto over a wrap-around board, eat every dot and keep away from\n"
    "the four ghosts. Keys act at once, arrow keys work, and the screen\n"
    "follows resizes and job control. Piped into a file, the game writes\n"
    "plain text, so it can be scripted. Several levels come with the game;\n"
    "bring your own as a file, and check it with glouto --verifier.")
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
