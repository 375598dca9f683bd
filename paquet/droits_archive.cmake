# Lancé par cpack une fois le paquet écrit : un .deb est une archive ar dont
# chaque membre (debian-binary, control.tar.gz, data.tar.gz) porte dans son
# en-tête les droits du fichier dont il vient, créé par cpack selon le umask.
# Ces droits sont réécrits à 100644, comme les écrit dpkg-deb, pour que le
# paquet ne dépende pas du umask. Chaque en-tête fait 60 octets : nom (16),
# date (12), propriétaire (6), groupe (6), droits (8), taille (10), fin (2) ;
# le contenu qui suit est complété à une longueur paire.
foreach(_paquet IN LISTS CPACK_PACKAGE_FILES)
  file(READ "${_paquet}" _signature LIMIT 8)
  if(NOT _signature STREQUAL "!<arch>\n")
    message(FATAL_ERROR "${_paquet} n'est pas une archive ar")
  endif()
  file(SIZE "${_paquet}" _taille)
  set(_position 8)
  while(_position LESS _taille)
    file(READ "${_paquet}" _entete OFFSET ${_position} LIMIT 60)
    string(SUBSTRING "${_entete}" 48 10 _longueur)
    string(STRIP "${_longueur}" _longueur)
    if(NOT _longueur MATCHES "^[0-9]+$")
      message(FATAL_ERROR "${_paquet} : en-tête ar illisible à l'octet ${_position}")
    endif()
    math(EXPR _droits "${_position} + 40")
    execute_process(COMMAND printf "%-8s" 100644
                    COMMAND dd "of=${_paquet}" bs=1 seek=${_droits} conv=notrunc status=none
                    COMMAND_ERROR_IS_FATAL ANY)
    math(EXPR _position "${_position} + 60 + ${_longueur} + ${_longueur} % 2")
  endwhile()
endforeach()
