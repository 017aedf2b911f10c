# cmake -DBUILD_DIR=<build> -DPREFIX=<empty folder> -P check_install.cmake
# Installs the build into PREFIX (a folder outside /usr) and checks that it is a complete folder layout.
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "install failed:\n${output}")
endif()

set(faults "")
macro(fault text)
    string(APPEND faults "  ${text}\n")
endmacro()

# test -x follows the engine link, so a dangling link counts as missing.
foreach(program velmora bin/gpg)
    execute_process(COMMAND test -f "${PREFIX}/${program}" -a -x "${PREFIX}/${program}" RESULT_VARIABLE missing)
    if(missing)
        fault("${program} missing or not executable")
    endif()
endforeach()

# No keyring: whoever cannot write the folder keeps one of their own.
if(EXISTS "${PREFIX}/keydb")
    fault("keydb installed")
endif()

foreach(icon button_copy button_cut button_paste decrypted edit encrypted exit fileopen fileprint filesave
             filesaveas help importkey_editor key_import key_pair)
    if(NOT EXISTS "${PREFIX}/icons/${icon}.png")
        fault("icons/${icon}.png missing")
    endif()
    if(NOT EXISTS "${PREFIX}/icons/${icon}@2x.png")
        fault("icons/${icon}@2x.png missing")
    endif()
endforeach()

if(NOT EXISTS "${PREFIX}/ts/velmora_de.qm")
    fault("ts/velmora_de.qm missing")
endif()
if(NOT EXISTS "${PREFIX}/ts/velmora_en.qm")
    fault("ts/velmora_en.qm missing")
endif()
# Qt's own German texts go along when the build found them.
if(EXISTS "${BUILD_DIR}/ts/qtbase_de.qm" AND NOT EXISTS "${PREFIX}/ts/qtbase_de.qm")
    fault("ts/qtbase_de.qm missing")
endif()
file(GLOB ts_entries RELATIVE "${PREFIX}/ts" LIST_DIRECTORIES true "${PREFIX}/ts/*" "${PREFIX}/ts/.*")
foreach(entry ${ts_entries})
    if(NOT entry MATCHES "\\.qm$")
        fault("ts/${entry} is not a compiled catalogue")
    endif()
endforeach()

set(desktop "${PREFIX}/share/applications/velmora.desktop")
if(NOT EXISTS "${desktop}")
    fault("share/applications/velmora.desktop missing")
else()
    file(STRINGS "${desktop}" exec REGEX "^Exec=")
    if(NOT exec STREQUAL "Exec=${PREFIX}/velmora %f")
        fault("desktop file says ${exec}")
    endif()
endif()
foreach(file share/icons/hicolor/48x48/apps/velmora.png share/icons/hicolor/scalable/apps/velmora.svg
             share/metainfo/org.velmora.velmora.metainfo.xml share/man/man1/velmora.1)
    if(NOT EXISTS "${PREFIX}/${file}")
        fault("${file} missing")
    endif()
endforeach()

file(REMOVE_RECURSE "${PREFIX}")
if(faults)
    message(FATAL_ERROR "installed folder incomplete:\n${faults}")
endif()
