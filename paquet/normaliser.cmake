# Lancé par cpack une fois tout installé dans son dossier, avant l'archive :
# les droits ne dépendent plus du umask de la construction. Dossiers 755,
# fichiers 644 ou 755 (s'ils avaient un bit d'exécution), ni setuid, ni
# setgid, ni sticky ; puis les droits particuliers de CPACK_GLOUTO_DROITS,
# posés explicitement (voir installation.cmake).
set(_racine "${CPACK_TEMPORARY_DIRECTORY}")
if(NOT IS_DIRECTORY "${_racine}")
  message(FATAL_ERROR "Dossier de CPack introuvable : ${_racine}")
endif()
execute_process(COMMAND chmod -R a-st,u=rwX,go=rX "${_racine}" COMMAND_ERROR_IS_FATAL ANY)

foreach(_paire IN LISTS CPACK_GLOUTO_DROITS)
  if(NOT _paire MATCHES "^([0-7]+):(.+)$")
    message(FATAL_ERROR "CPACK_GLOUTO_DROITS : « ${_paire} » n'est pas « droits:chemin »")
  endif()
  set(_droits "${CMAKE_MATCH_1}")
  set(_chemin "${CMAKE_MATCH_2}")
  if(IS_ABSOLUTE "${_chemin}")
    set(_chemin "${_racine}${_chemin}")
  else()
    set(_chemin "${_racine}${CPACK_PACKAGING_INSTALL_PREFIX}/${_chemin}")
  endif()
  if(NOT EXISTS "${_chemin}")
    message(FATAL_ERROR "CPACK_GLOUTO_DROITS : ${_chemin} n'est pas installé")
  endif()
  execute_process(COMMAND chmod "${_droits}" "${_chemin}" COMMAND_ERROR_IS_FATAL ANY)
endforeach()
