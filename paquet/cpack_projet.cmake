# Lu par cpack après CPackConfig.cmake : la date de tous les fichiers du
# paquet, celle du configure quand l'environnement de cpack n'en donne pas.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  set(ENV{SOURCE_DATE_EPOCH} "${CPACK_GLOUTO_SOURCE_DATE_EPOCH}")
endif()
