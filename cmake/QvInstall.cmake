# What `cmake --install` puts where, so the program appears in the desktop's
# menu: the program in bin/, its desktop entry in share/applications/ and its
# icon in share/icons/hicolor/<n>x<n>/apps/. The icon files are drawn at build
# time by the program's own icon code (tools/icon_pngs). An uninstall removes
# the files listed in the build folder's install_manifest.txt.
include(GNUInstallDirs)

set(QV_ICON_SIZES 16 32 48 64 128 256)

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

  install(TARGETS quilvane RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES res/quilvane.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(DIRECTORY ${icon_theme} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
endif()
