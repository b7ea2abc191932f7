# SPDX-License-Identifier: GPL-3.0-or-later
# Installs BUILD_DIR into PREFIX (emptied first) and checks what landed:
# every expected file, the desktop entry's keys, and each icon's pixel size
# as its PNG header states it. Lists the installed files.
file(REMOVE_RECURSE ${PREFIX})
execute_process(
  COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
  RESULT_VARIABLE result
  OUTPUT_VARIABLE output
  ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${result}):\n${output}")
endif()

set(failures)
foreach(file bin/quilvane bin/qv_devsim share/metainfo/io.github.quilvane.Quilvane.metainfo.xml
             share/man/man1/quilvane.1.gz share/man/man1/qv_devsim.1.gz)
  if(NOT EXISTS ${PREFIX}/${file})
    list(APPEND failures "${file} is missing")
  endif()
endforeach()
set(desktop ${PREFIX}/share/applications/io.github.quilvane.Quilvane.desktop)
if(EXISTS ${desktop})
  # Whole lines are looked for in the text: a CMake list would split the
  # categories at their semicolons (matched apart, with a class for them).
  file(READ ${desktop} entry)
  set(entry "\n${entry}")
  foreach(line "[Desktop Entry]" "Type=Application" "Name=Quilvane" "Exec=quilvane"
               "Icon=quilvane" "Terminal=false")
    string(FIND "${entry}" "\n${line}\n" at)
    if(at EQUAL -1)
      list(APPEND failures "the desktop entry lacks the line ${line}")
    endif()
  endforeach()
  if(NOT entry MATCHES "\nCategories=Development[;]Electronics[;]\n")
    list(APPEND failures "the desktop entry lacks its Categories line (Development, Electronics)")
  endif()
  if(NOT entry MATCHES "\nComment=[^\n]")
    list(APPEND failures "the desktop entry has no Comment")
  endif()
else()
  list(APPEND failures "share/applications/io.github.quilvane.Quilvane.desktop is missing")
endif()

foreach(size IN LISTS ICON_SIZES)
  set(icon ${PREFIX}/share/icons/hicolor/${size}x${size}/apps/quilvane.png)
  if(NOT EXISTS ${icon})
    list(APPEND failures "${size}x${size} icon is missing")
    continue()
  endif()
  # PNG: 8-byte signature, IHDR chunk length and type, then width and height.
  file(READ ${icon} header LIMIT 24 HEX)
  string(SUBSTRING "${header}" 0 16 signature)
  string(SUBSTRING "${header}" 32 8 width)
  string(SUBSTRING "${header}" 40 8 height)
  math(EXPR width "0x${width}")
  math(EXPR height "0x${height}")
  if(NOT signature STREQUAL "89504e470d0a1a0a")
    list(APPEND failures "${icon} is no PNG")
  elseif(NOT (width EQUAL size AND height EQUAL size))
    list(APPEND failures "${size}x${size} icon is ${width}x${height} pixels")
  endif()
endforeach()

file(GLOB_RECURSE installed RELATIVE ${PREFIX} ${PREFIX}/*)
list(SORT installed)
string(REPLACE ";" "\n  " listing "${installed}")
message(STATUS "installed into ${PREFIX}:\n  ${listing}")
if(failures)
  string(REPLACE ";" "\n  " text "${failures}")
  message(FATAL_ERROR "install check failed:\n  ${text}")
endif()
