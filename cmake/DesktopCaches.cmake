# Run by `cmake --install` after the desktop entry and the icons are in place, with
# LUMBRA_DATADIR set to the installed data folder. Into a live prefix (no DESTDIR) it brings the
# desktop's caches up to date, as GNOME's and KDE's CMake modules do, so that file managers offer
# the player for MP3 files at once and the icon theme shows its icon. A staged install (DESTDIR
# set) leaves them alone: the package's triggers run them where it is installed. A tool that is
# not there is skipped; one that fails is reported and the install goes on.
if(NOT "$ENV{DESTDIR}" STREQUAL "")
    return()
endif()

function(lumbra_update_cache tool folder)
    find_program(found ${tool} NO_CACHE)
    if(NOT found)
        return()
    endif()
    message(STATUS "Updating: ${folder} (${tool})")
    execute_process(COMMAND ${found} ${ARGN} ${folder} RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(WARNING "${tool} ${ARGN} ${folder} failed (${result}); run it by hand")
    endif()
endfunction()

lumbra_update_cache(update-desktop-database "${LUMBRA_DATADIR}/applications" -q)
# -t: a prefix such as /usr/local has no index.theme of its own for hicolor.
lumbra_update_cache(gtk-update-icon-cache "${LUMBRA_DATADIR}/icons/hicolor" -q -t -f)
