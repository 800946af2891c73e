# Wayland protocol code, generated at build time by wayland-scanner from the
# protocol descriptions that Debian's packages install (wayland-protocols,
# plasma-wayland-protocols). Nothing generated is kept in the tree.
#
#   mavu_wayland_protocols(TARGET <library name> PROTOCOLS <xml>...)
#
# makes a static library of the generated glue code; its include folder
# holds <name>-client-protocol.h for each XML (name: the file's stem).
# A relative XML path is looked up in wayland-protocols' folder first, then
# in plasma-wayland-protocols' folder.
enable_language(C)
find_package(PkgConfig REQUIRED)
pkg_check_modules(WAYLAND_CLIENT REQUIRED IMPORTED_TARGET wayland-client)
pkg_get_variable(MAVU_WAYLAND_PROTOCOLS_DIR wayland-protocols pkgdatadir)
pkg_get_variable(MAVU_WAYLAND_SCANNER wayland-scanner wayland_scanner)
if(NOT MAVU_WAYLAND_PROTOCOLS_DIR OR NOT MAVU_WAYLAND_SCANNER)
  message(FATAL_ERROR "wayland-protocols and wayland-scanner are needed (Debian: wayland-protocols, libwayland-dev)")
endif()
find_path(MAVU_PLASMA_PROTOCOLS_DIR idle.xml PATHS /usr/share/plasma-wayland-protocols NO_DEFAULT_PATH)

function(mavu_wayland_protocols)
  cmake_parse_arguments(arg "" "TARGET" "PROTOCOLS" ${ARGN})
  set(out ${CMAKE_BINARY_DIR}/wayland/${arg_TARGET})
  file(MAKE_DIRECTORY ${out})
  set(sources)
  foreach(xml ${arg_PROTOCOLS})
    if(NOT IS_ABSOLUTE ${xml})
      if(EXISTS ${MAVU_WAYLAND_PROTOCOLS_DIR}/${xml})
        set(xml ${MAVU_WAYLAND_PROTOCOLS_DIR}/${xml})
      elseif(MAVU_PLASMA_PROTOCOLS_DIR AND EXISTS ${MAVU_PLASMA_PROTOCOLS_DIR}/${xml})
        set(xml ${MAVU_PLASMA_PROTOCOLS_DIR}/${xml})
      else()
        message(FATAL_ERROR "Wayland protocol ${xml} not found (Debian: wayland-protocols, plasma-wayland-protocols)")
      endif()
    endif()
    get_filename_component(name ${xml} NAME_WE)
    add_custom_command(
      OUTPUT ${out}/${name}-client-protocol.h ${out}/${name}-protocol.c
      COMMAND ${MAVU_WAYLAND_SCANNER} client-header ${xml} ${out}/${name}-client-protocol.h
      COMMAND ${MAVU_WAYLAND_SCANNER} private-code ${xml} ${out}/${name}-protocol.c
      DEPENDS ${xml}
      COMMENT "Generating Wayland protocol code for ${name}")
    list(APPEND sources ${out}/${name}-protocol.c ${out}/${name}-client-protocol.h)
  endforeach()
  # The glue is C; compiled as C so that it needs no C++ casts.
  add_library(${arg_TARGET} STATIC ${sources})
  set_target_properties(${arg_TARGET} PROPERTIES LINKER_LANGUAGE C UNITY_BUILD OFF)
  target_include_directories(${arg_TARGET} SYSTEM PUBLIC ${out})
  target_link_libraries(${arg_TARGET} PUBLIC PkgConfig::WAYLAND_CLIENT)
endfunction()
