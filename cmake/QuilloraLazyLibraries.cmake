# Shared libraries the executable loads the first time it calls them (see
# src/platform/lazy/lazy_library.h): the tray starts and idles without the codec, HEIF and PDF
# libraries and the hundred-odd libraries they bring. The stubs are x86-64 assembly; elsewhere the
# libraries are linked the usual way.
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$")
  option(QUILLORA_LAZY_LIBRARIES "Load the codec, HEIF and PDF libraries on first use" ON)
else()
  set(QUILLORA_LAZY_LIBRARIES OFF)
endif()
if(QUILLORA_LAZY_LIBRARIES)
  enable_language(ASM)
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
endif()

# A static library of stubs for the given shared libraries (paths or generator expressions), in
# place of linking them.
#
#   quillora_lazy_stubs(<target> LIBRARIES <library.so>... [DEPENDS <targets>...])
function(quillora_lazy_stubs target)
  cmake_parse_arguments(S "" "" "LIBRARIES;DEPENDS" ${ARGN})
  set(output "${CMAKE_CURRENT_BINARY_DIR}/${target}.S")
  add_custom_command(OUTPUT "${output}"
    COMMAND Python3::Interpreter "${PROJECT_SOURCE_DIR}/cmake/lazy-library-stubs.py" "${output}" ${S_LIBRARIES}
    DEPENDS "${PROJECT_SOURCE_DIR}/cmake/lazy-library-stubs.py" ${S_LIBRARIES} ${S_DEPENDS}
    COMMENT "Stubs that load ${target}'s libraries on first use" VERBATIM)
  add_library(${target} STATIC "${output}")
  target_link_libraries(${target} PUBLIC quillora_platform_lazy)
endfunction()

# quillora_lazy_<name>: what linking <imported target> (from pkg_check_modules) gives, its headers and
# options, but its shared libraries loaded on first use.
#
#   quillora_lazy_package(<name> <imported target>)
function(quillora_lazy_package name imported)
  add_library(quillora_lazy_${name} INTERFACE)
  if(NOT QUILLORA_LAZY_LIBRARIES)
    target_link_libraries(quillora_lazy_${name} INTERFACE ${imported})
    return()
  endif()
  foreach(property IN ITEMS INTERFACE_INCLUDE_DIRECTORIES INTERFACE_COMPILE_OPTIONS INTERFACE_COMPILE_DEFINITIONS)
    get_target_property(value ${imported} ${property})
    if(value)
      set_property(TARGET quillora_lazy_${name} PROPERTY ${property} "${value}")
    endif()
  endforeach()
  get_target_property(libraries ${imported} INTERFACE_LINK_LIBRARIES)
  set(shared "")
  foreach(library IN LISTS libraries)
    if(library MATCHES "\\.so(\\.[0-9]+)*$" AND IS_ABSOLUTE "${library}")
      list(APPEND shared "${library}")
    elseif(library)
      target_link_libraries(quillora_lazy_${name} INTERFACE "${library}")
    endif()
  endforeach()
  quillora_lazy_stubs(quillora_lazy_${name}_stubs LIBRARIES ${shared})
  target_link_libraries(quillora_lazy_${name} INTERFACE quillora_lazy_${name}_stubs)
endfunction()
