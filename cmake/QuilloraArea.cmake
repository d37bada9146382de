# One static library per area folder, sources picked up from the folder itself so that adding a
# file never means touching a shared list. An area's tests/test_*.cpp all link into one executable
# (<target>_tests); each file is still its own CTest test, run by naming it on the command line.
#
#   quillora_add_area(<target> [LIBS <deps...>])
#
# Tests whose file name ends in "_session.cpp" need the private X11/D-Bus/Pulse test session: CTest
# starts one for each of them and labels them "session"; run by hand outside a session, they skip.
# Those ending in "_wayland_session.cpp" get the Wayland kind of the session (mutter, PipeWire and
# the desktop portal, scripts/test-session --wayland) and the label "wayland_session"; those ending
# in "_gnome_session.cpp" GNOME's own desktop with its own portal (--wayland --desktop gnome) and
# the label "gnome_session"; those ending in "_kde_session.cpp" KDE Plasma's compositor with KDE's
# own portal (--wayland --desktop kde) and the label "kde_session".

function(quillora_warnings target)
  # Partly initialised aggregates (request structs with defaults) are idiomatic here.
  # Unity batches include .cpp files, so GCC takes every class defined in one for a header class
  # and flags its anonymous-namespace members (subobject-linkage); in a source file that is fine.
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-missing-field-initializers
                                           -Wno-subobject-linkage)
  if(QUILLORA_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# Registers a test executable with CTest. Tests named *_session need the private test session:
# each runs in a session of its own (scripts/test-session run), with its own display, window
# manager, bus, sound server and HOME, so they run side by side like the others. Tests that do
# share something outside their session take turns on it through a RESOURCE_LOCK named for it.
function(quillora_register_test test exe test_name)
  if(test_name MATCHES "_gnome_session$")
    add_test(NAME ${test}
             COMMAND "${PROJECT_SOURCE_DIR}/scripts/test-session" run --wayland --desktop gnome -- $<TARGET_FILE:${exe}> ${test_name})
    set_tests_properties(${test} PROPERTIES LABELS gnome_session)
  elseif(test_name MATCHES "_kde_session$")
    add_test(NAME ${test}
             COMMAND "${PROJECT_SOURCE_DIR}/scripts/test-session" run --wayland --desktop kde -- $<TARGET_FILE:${exe}> ${test_name})
    set_tests_properties(${test} PROPERTIES LABELS kde_session)
  elseif(test_name MATCHES "_wayland_session$")
    add_test(NAME ${test}
             COMMAND "${PROJECT_SOURCE_DIR}/scripts/test-session" run --wayland -- $<TARGET_FILE:${exe}> ${test_name})
    set_tests_properties(${test} PROPERTIES LABELS wayland_session)
  elseif(test_name MATCHES "_session$")
    add_test(NAME ${test}
             COMMAND "${PROJECT_SOURCE_DIR}/scripts/test-session" run -- $<TARGET_FILE:${exe}> ${test_name})
    set_tests_properties(${test} PROPERTIES LABELS session)
  else()
    add_test(NAME ${test} COMMAND ${exe} ${test_name})
    set_tests_properties(${test} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  endif()
  set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT "QUILLORA_TEST_HOST=1")
  # QtTest's own five minutes per function would cut a heavy function short on a busy machine
  # before CTest's limit for the whole test is reached.
  set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT "QTEST_FUNCTION_TIMEOUT=900000")
  # A hang is caught long before CI's own limit; a heavy test on a busy two-core machine is not.
  set_tests_properties(${test} PROPERTIES TIMEOUT 600)
  if(DEFINED QUILLORA_TEST_TIMEOUT_${test})
    set_tests_properties(${test} PROPERTIES TIMEOUT ${QUILLORA_TEST_TIMEOUT_${test}})
  endif()
  # The longest first, and the real-time ones with the cores they need (see QuilloraTestCosts.cmake).
  if(DEFINED QUILLORA_TEST_COST_${test})
    set_tests_properties(${test} PROPERTIES COST ${QUILLORA_TEST_COST_${test}})
  elseif(test_name MATCHES "_session$")
    set_tests_properties(${test} PROPERTIES COST 20)
  endif()
  if(DEFINED QUILLORA_TEST_LOCK_${test})
    set_tests_properties(${test} PROPERTIES RESOURCE_LOCK ${QUILLORA_TEST_LOCK_${test}})
  endif()
  if(DEFINED QUILLORA_TEST_PROCESSORS_${test})
    set_tests_properties(${test} PROPERTIES PROCESSORS ${QUILLORA_TEST_PROCESSORS_${test}})
  endif()
endfunction()

# Paths a test program needs (helper programs, golden files), as compile definitions holding the
# path relative to the build folder: an absolute one would make every compile line of a second
# checkout differ and miss ccache. Tests resolve them with testBuildPath().
#
#   quillora_test_paths(<target> <NAME> <absolute path or generator expression> ...)
function(quillora_test_paths target)
  set(args ${ARGN})
  while(args)
    list(POP_FRONT args name path)
    target_compile_definitions(${target} PRIVATE
      ${name}="$<PATH:RELATIVE_PATH,${path},${CMAKE_BINARY_DIR}>")
  endwhile()
endfunction()

# One executable for the given test sources (each registers itself with QUILLORA_TEST_MAIN) and one
# CTest test per source file, named <target>_<file>.
function(quillora_add_tests target exe)
  cmake_parse_arguments(T "" "" "SOURCES;SUPPORT;LIBS" ${ARGN})
  if(NOT T_SOURCES)
    return()
  endif()
  add_executable(${exe} ${T_SOURCES} ${T_SUPPORT} $<TARGET_OBJECTS:quillora_test_main>)
  # Test files are unity-built like the areas: QtTest and the widget headers parse once per batch.
  # Parsing those headers is about a third of a batch's cost, hence batches of 16.
  set_target_properties(${exe} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 16)
  target_link_libraries(${exe} PRIVATE ${T_LIBS} quillora_testing Qt6::Test)
  quillora_warnings(${exe})
  if(QUILLORA_TEST_OPTIMIZATION)
    target_compile_options(${exe} PRIVATE ${QUILLORA_TEST_OPTIMIZATION})
  endif()
  foreach(test_source IN LISTS T_SOURCES)
    get_filename_component(test_name "${test_source}" NAME_WE)
    quillora_register_test(${target}_${test_name} ${exe} ${test_name})
  endforeach()
endfunction()

# AUTOMOC compiles the moc output of an area's headers as a translation unit of its own, which
# parses the Qt and area headers once more; included at the end of the area's last unity batch it
# reuses the batch's parse. The generated file is then only ever compiled through that batch.
function(quillora_mocs_in_unity_batch target)
  set(mocs "${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/mocs_compilation.cpp")
  set_source_files_properties("${mocs}" PROPERTIES HEADER_FILE_ONLY ON)
  set(unity_mocs "${CMAKE_CURRENT_BINARY_DIR}/${target}_unity_mocs.cpp")
  file(CONFIGURE OUTPUT "${unity_mocs}" CONTENT "#include \"${mocs}\"\n")
  target_sources(${target} PRIVATE "${unity_mocs}")
endfunction()

function(quillora_add_area target)
  cmake_parse_arguments(A "" "" "LIBS" ${ARGN})
  # A views/ folder with a CMakeLists.txt of its own is an area of its own (views that link areas
  # listed after this one); otherwise its files belong to this area.
  set(view_dir "${CMAKE_CURRENT_SOURCE_DIR}/views")
  if(EXISTS "${view_dir}/CMakeLists.txt")
    set(view_dir "${CMAKE_CURRENT_SOURCE_DIR}/.no-views")
  endif()
  file(GLOB sources CONFIGURE_DEPENDS
    "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.h"
    "${view_dir}/*.cpp" "${view_dir}/*.h")
  list(FILTER sources INCLUDE REGEX "\\.cpp$")
  if(NOT sources)
    # An area whose folder is laid out but has no code yet: nothing to compile, links through.
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE "${PROJECT_SOURCE_DIR}/src")
    target_link_libraries(${target} INTERFACE ${A_LIBS})
    return()
  endif()
  file(GLOB headers CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.h" "${view_dir}/*.h")
  add_library(${target} STATIC ${sources} ${headers})
  target_include_directories(${target} PUBLIC "${PROJECT_SOURCE_DIR}/src")
  target_link_libraries(${target} PUBLIC ${A_LIBS})
  quillora_warnings(${target})
  # Batches of sources compile as one translation unit: each Qt header is parsed once per batch
  # instead of once per file. Names local to a source file must therefore be unique in its area
  # (prefer a named detail namespace or distinct names over same-named helpers in anonymous ones).
  # No precompiled headers: with batches this large they cost more to write and load (150 MB each)
  # than they save, and they crowd every other entry out of ccache.
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 16)
  quillora_mocs_in_unity_batch(${target})

  if(QUILLORA_BUILD_TESTS AND EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/tests")
    file(GLOB test_sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/tests/test_*.cpp")
    file(GLOB test_support CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/tests/fixtures/*.cpp"
                                             "${CMAKE_CURRENT_SOURCE_DIR}/tests/fixtures/*.h")
    quillora_add_tests(${target} ${target}_tests SOURCES ${test_sources} SUPPORT ${test_support} LIBS ${target})
    if(TARGET ${target}_tests)
      target_include_directories(${target}_tests PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}/tests")
    endif()
  endif()
endfunction()

# The floors (cmake/QuilloraLayers.cmake declares them): every area, top to bottom, with its floor.
function(quillora_floor floor)
  get_property(order GLOBAL PROPERTY QUILLORA_AREA_ORDER)
  foreach(area IN LISTS ARGN)
    if(area IN_LIST order)
      message(FATAL_ERROR "cmake/QuilloraLayers.cmake: ${area} is on two floors")
    endif()
    list(APPEND order ${area})
    set_property(GLOBAL PROPERTY QUILLORA_FLOOR_OF_${area} ${floor})
  endforeach()
  set_property(GLOBAL PROPERTY QUILLORA_AREA_ORDER "${order}")
endfunction()

# The area of a folder: its first folder under src/; empty for src/ itself and anything outside.
function(quillora_area_of dir out)
  file(RELATIVE_PATH rel "${PROJECT_SOURCE_DIR}/src" "${dir}")
  set(area "")
  if(NOT rel STREQUAL "" AND NOT rel MATCHES "^\\.\\.")
    string(REGEX REPLACE "/.*" "" area "${rel}")
  endif()
  set(${out} "${area}" PARENT_SCOPE)
endfunction()

# Why area `from` may not use area `to`; empty when it may (its own area, or one listed after it).
function(quillora_floor_violation from to out)
  get_property(order GLOBAL PROPERTY QUILLORA_AREA_ORDER)
  list(FIND order "${from}" from_index)
  list(FIND order "${to}" to_index)
  set(why "")
  if(from_index EQUAL -1)
    set(why "src/${from} is on no floor of cmake/QuilloraLayers.cmake")
  elseif(to_index EQUAL -1)
    set(why "src/${to} is on no floor of cmake/QuilloraLayers.cmake")
  elseif(to_index LESS from_index)
    get_property(from_floor GLOBAL PROPERTY QUILLORA_FLOOR_OF_${from})
    get_property(to_floor GLOBAL PROPERTY QUILLORA_FLOOR_OF_${to})
    set(why "${from} (${from_floor}) may not use ${to} (${to_floor}), which is above it")
  endif()
  set(${out} "${why}" PARENT_SCOPE)
endfunction()

function(quillora_collect_targets dir out)
  get_property(targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
  foreach(subdir IN LISTS subdirs)
    quillora_collect_targets("${subdir}" more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} "${targets}" PARENT_SCOPE)
endfunction()

# Every target built under src/ links only its own area and the areas below it. Called once all
# areas are added.
function(quillora_check_floors)
  quillora_collect_targets("${PROJECT_SOURCE_DIR}/src" targets)
  set(failed FALSE)
  foreach(target IN LISTS targets)
    get_target_property(dir ${target} SOURCE_DIR)
    quillora_area_of("${dir}" area)
    if(area STREQUAL "")
      continue()
    endif()
    set(libs "")
    foreach(property IN ITEMS LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
      get_target_property(more ${target} ${property})
      if(more)
        list(APPEND libs ${more})
      endif()
    endforeach()
    list(REMOVE_DUPLICATES libs)
    foreach(lib IN LISTS libs)
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" lib "${lib}")
      if(NOT TARGET "${lib}")
        continue()
      endif()
      get_target_property(imported ${lib} IMPORTED)
      get_target_property(aliased ${lib} ALIASED_TARGET)
      if(imported OR aliased)
        continue()
      endif()
      get_target_property(lib_dir ${lib} SOURCE_DIR)
      quillora_area_of("${lib_dir}" lib_area)
      if(lib_area STREQUAL "" OR lib_area STREQUAL area)
        continue()
      endif()
      quillora_floor_violation(${area} ${lib_area} why)
      if(why)
        message(SEND_ERROR "${target} links ${lib}: ${why}")
        set(failed TRUE)
      endif()
    endforeach()
  endforeach()
  if(failed)
    message(FATAL_ERROR "Links against the floors of cmake/QuilloraLayers.cmake (see above)")
  endif()
endfunction()

# Some files of an area that the resident application uses while the rest of the area is loaded
# on first use: they become a static library of their own that the area links.
#
#   quillora_split_area(<area target> <new target> FILES <sources relative to the folder...> [LIBS <deps...>])
#
# Each source takes its header of the same name with it.
function(quillora_split_area area target)
  cmake_parse_arguments(S "" "" "FILES;LIBS" ${ARGN})
  set(moved)
  foreach(file IN LISTS S_FILES)
    set(path "${CMAKE_CURRENT_SOURCE_DIR}/${file}")
    list(APPEND moved "${path}")
    string(REGEX REPLACE "\\.cpp$" ".h" header "${path}")
    if(EXISTS "${header}")
      list(APPEND moved "${header}")
    endif()
  endforeach()
  get_target_property(sources ${area} SOURCES)
  set(kept)
  foreach(source IN LISTS sources)
    if(IS_ABSOLUTE "${source}")
      set(absolute "${source}")
    else()
      set(absolute "${CMAKE_CURRENT_SOURCE_DIR}/${source}")
    endif()
    if(NOT absolute IN_LIST moved)
      list(APPEND kept "${source}")
    endif()
  endforeach()
  set_target_properties(${area} PROPERTIES SOURCES "${kept}")
  add_library(${target} STATIC ${moved})
  target_include_directories(${target} PUBLIC "${PROJECT_SOURCE_DIR}/src")
  target_link_libraries(${target} PUBLIC ${S_LIBS})
  quillora_warnings(${target})
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 16)
  quillora_mocs_in_unity_batch(${target})
  target_link_libraries(${area} PUBLIC ${target})
endfunction()
