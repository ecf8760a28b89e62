# The Windows folder: `cmake --install` lays out what the zip holds, everything beside the
# programs, since a Windows program finds its DLLs and data next to itself:
#   velmora-player.exe, velmora-pak.exe   (scripts/build-windows.sh adds the DLLs they load)
#   shows/demo, shows/demo-packed         the default show, loose and packed
#   templates/starter                     what --new copies
#   README.md, LICENSE, LICENSE-ASSETS, THIRD-PARTY-NOTICES, licences/ (the libraries' own)
install(TARGETS velmora-player velmora-pak RUNTIME DESTINATION .)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/shows/demo DESTINATION shows)
install(DIRECTORY ${CMAKE_BINARY_DIR}/shows/demo-packed DESTINATION shows)
install(DIRECTORY ${CMAKE_BINARY_DIR}/templates/starter DESTINATION templates)
install(FILES
    ${PROJECT_SOURCE_DIR}/README.md
    ${PROJECT_SOURCE_DIR}/LICENSE
    ${PROJECT_SOURCE_DIR}/LICENSE-ASSETS
    ${PROJECT_SOURCE_DIR}/THIRD-PARTY-NOTICES
    DESTINATION .)
