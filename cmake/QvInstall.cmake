# SPDX-License-Identifier: GPL-3.0-or-later
# What `cmake --install` puts where, so the program appears in the desktop's
# menu and in software centres: the program and the device simulator in bin/,
# the desktop entry in share/applications/, the AppStream metadata in
# share/metainfo/, the icon in share/icons/hicolor/<n>x<n>/apps/, the manual
# pages in share/man/man1/ and the package's copyright and changelog in
# share/doc/quilvane/. The icon files are drawn at build time by the
# program's own icon code (tools/icon_pngs). An uninstall removes the files
# listed in the build folder's install_manifest.txt.
include(GNUInstallDirs)

set(QV_ICON_SIZES 16 32 48 64 128 256)
# The desktop entry's file name is the AppStream id, as software centres
# match the two by it.
set(QV_APP_ID io.github.quilvane.Quilvane)

if(QV_WITH_GUI)
  set(icon_theme ${PROJECT_BINARY_DIR}/icons/hicolor)
  set(icon_files)
  foreach(size IN LISTS QV_ICON_SIZES)
    list(APPEND icon_files ${icon_theme}/${size}x${size}/apps/quilvane.png)
  endforeach()
  add_custom_command(OUTPUT ${icon_files}
    COMMAND qv_icon_pngs ${icon_theme} ${QV_ICON_SIZES}
    DEPENDS qv_icon_pngs
    COMMENT "Drawing the application icon at the icon theme's sizes"
    VERBATIM)
  add_custom_target(qv_icon_files ALL DEPENDS ${icon_files})

  # Manual pages: the version filled in, compressed as Debian installs them
  # (-n: no name or time in the header, so the same page gives the same file).
  set(man_pages)
  foreach(page quilvane qv_devsim)
    configure_file(res/man/${page}.1.in ${PROJECT_BINARY_DIR}/man/${page}.1 @ONLY)
    add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/man/${page}.1.gz
      COMMAND gzip -9 -n -f -k ${page}.1
      DEPENDS ${PROJECT_BINARY_DIR}/man/${page}.1
      WORKING_DIRECTORY ${PROJECT_BINARY_DIR}/man
      COMMENT "Compressing the manual page ${page}(1)"
      VERBATIM)
    list(APPEND man_pages ${PROJECT_BINARY_DIR}/man/${page}.1.gz)
  endforeach()
  file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/packaging)
  set(changelog ${PROJECT_BINARY_DIR}/packaging/changelog.gz)
  add_custom_command(OUTPUT ${changelog}
    COMMAND gzip -9 -n -c ${PROJECT_SOURCE_DIR}/packaging/changelog > ${changelog}
    DEPENDS ${PROJECT_SOURCE_DIR}/packaging/changelog
    COMMENT "Compressing the package's changelog"
    VERBATIM)
  add_custom_target(qv_install_docs ALL DEPENDS ${man_pages} ${changelog})

  install(TARGETS quilvane qv_devsim RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES res/${QV_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES res/${QV_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
  install(DIRECTORY ${icon_theme} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
  install(FILES ${man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES packaging/copyright ${changelog}
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/quilvane)
endif()
