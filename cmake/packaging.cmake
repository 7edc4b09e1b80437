# What `cmake --build <dir> --target package` puts into a package: on Linux a
# Debian package (both programs, the simulator library, the menu entry with
# its icon, manual pages for cv1 and the udev rules), for Windows a zip per
# bitness (the programs, the simulated library in a subfolder and a note on
# the vendor's library) and, with the window program, an installer (target
# msi).

include(GNUInstallDirs)

set(cv1_programs cv1)
if(TARGET ZorvanC_V1)
  list(APPEND cv1_programs ZorvanC_V1)
endif()

set(CPACK_PACKAGE_NAME zorvanc-v1)
set(CPACK_PACKAGE_VENDOR "Zorvan")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Service tool for the DP Split and DP Emulator DisplayPort converters")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "ZorvanC_V1 maintainers <zorvanc-v1@localhost>")
set(CPACK_STRIP_FILES ON)

if(WIN32)
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(CV1_WINDOWS_FLAVOUR 64-bit)
    set(cv1_windows_suffix win64)
  else()
    set(CV1_WINDOWS_FLAVOUR 32-bit)
    set(cv1_windows_suffix win32)
  endif()
  install(TARGETS ${cv1_programs} RUNTIME DESTINATION .)
  install(TARGETS cv1sim_vendor RUNTIME DESTINATION simulator LIBRARY DESTINATION simulator)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/BRIDGE-LIBRARY.txt.in
    ${CMAKE_BINARY_DIR}/packaging/BRIDGE-LIBRARY.txt @ONLY NEWLINE_STYLE CRLF)
  install(FILES ${CMAKE_BINARY_DIR}/packaging/BRIDGE-LIBRARY.txt DESTINATION .)

  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME ZorvanC_V1-${PROJECT_VERSION}-${cv1_windows_suffix})

  # The installer beside the zip, made with wixl (msitools) from
  # packaging/windows/ZorvanC_V1.wxs: `cmake --build <dir> --target msi`.
  if(TARGET ZorvanC_V1)
    add_custom_target(msi
      COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/make-msi.sh ${CMAKE_BINARY_DIR}
      DEPENDS ${cv1_programs} cv1sim_vendor
      COMMENT "Windows installer ZorvanC_V1-${PROJECT_VERSION}-${cv1_windows_suffix}.msi"
      VERBATIM)
  endif()
else()
  install(TARGETS ${cv1_programs} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  # Not under the vendor library's name: `--bridge vendor` must never find
  # a simulator when the real bridge is missing. It is named by path instead:
  # --bridge lib:/usr/lib/zorvanc-v1/libcv1sim_vendor.so
  install(TARGETS cv1sim_vendor LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/zorvanc-v1)

  if(TARGET ZorvanC_V1)
    install(FILES ${PROJECT_SOURCE_DIR}/packaging/linux/zorvanc-v1.desktop
      DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
    foreach(size 16 32)
      install(FILES ${PROJECT_SOURCE_DIR}/src/resources/program_icon_${size}.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME zorvanc-v1.png)
    endforeach()
  endif()

  # Manual pages made from cv1's own help, one per subcommand.
  set(cv1_man_dir ${CMAKE_BINARY_DIR}/man)
  add_custom_command(OUTPUT ${cv1_man_dir}/cv1.1
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${cv1_man_dir}
    COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:cv1> -DNAME=cv1 -DVERSION=${PROJECT_VERSION}
      -DSOURCE=ZorvanC_V1 -DOUTPUT_DIR=${cv1_man_dir} -P ${PROJECT_SOURCE_DIR}/cmake/help_to_man.cmake
    DEPENDS cv1 ${PROJECT_SOURCE_DIR}/cmake/help_to_man.cmake
    COMMENT "Manual pages for cv1 from its help")
  add_custom_target(cv1_man_pages ALL DEPENDS ${cv1_man_dir}/cv1.1)
  install(DIRECTORY ${cv1_man_dir}/ DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 FILES_MATCHING PATTERN "*.1")

  # The place for udev rules (access to the USB bridge without root): every
  # *.rules file in packaging/linux/udev goes into the package as it is.
  file(GLOB cv1_udev_rules CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/packaging/linux/udev/*.rules)
  if(cv1_udev_rules)
    install(FILES ${cv1_udev_rules} DESTINATION lib/udev/rules.d)
  endif()

  set(CPACK_GENERATOR DEB)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
  # The library dependencies (wxWidgets, GTK, the C++ runtime) as the
  # build machine's packages name them.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()

include(CPack)
