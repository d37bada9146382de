# One static library per area folder, sources picked up from the folder itself so that adding a
# file never means touching a shared list; tests/test_*.cpp each become one CTest executable.
#
#   quillora_add_area(<target> [LIBS <deps...>] [PCH_WIDGETS])
#
# Tests whose file name ends in "_session.cpp" need the private X11/D-Bus/Pulse test session and
# get the CTest label "session"; they skip themselves when the session is absent.

set(QUILLORA_PCH_CORE
  <QtCore/QObject> <QtCore/QString> <QtCore/QStringList> <QtCore/QVariant> <QtCore/QVariantMap>
  <QtCore/QByteArray> <QtCore/QDateTime> <QtCore/QHash> <QtCore/QList> <QtCore/QDir>
  <QtCore/QFile> <QtCore/QFileInfo> <QtCore/QJsonObject> <QtCore/QJsonArray>
  <QtCore/QJsonDocument> <QtCore/QMutex> <QtCore/QTimer> <QtCore/QUuid> <functional> <memory>
  <optional> <vector>)
set(QUILLORA_PCH_WIDGETS <QtGui/QImage> <QtGui/QPainter> <QtWidgets/QWidget>)

function(quillora_warnings target)
  # Partly initialised aggregates (request structs with defaults) are idiomatic here.
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-missing-field-initializers)
  if(QUILLORA_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# Registers a test executable with CTest: tests named *_session need the private test session
# and take turns on it; the others run display-free.
function(quillora_register_test exe test_name)
  add_test(NAME ${exe} COMMAND ${exe})
  set_tests_properties(${exe} PROPERTIES TIMEOUT 300 ENVIRONMENT "QUILLORA_TEST_HOST=1")
  if(test_name MATCHES "_session$")
    # One shared screen, bus and key grabs: session tests take turns.
    set_tests_properties(${exe} PROPERTIES LABELS session RESOURCE_LOCK test_session)
  else()
    set_property(TEST ${exe} APPEND PROPERTY ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  endif()
endfunction()

function(quillora_add_area target)
  cmake_parse_arguments(A "PCH_WIDGETS" "" "LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS
    "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.h"
    "${CMAKE_CURRENT_SOURCE_DIR}/views/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/views/*.h")
  list(FILTER sources INCLUDE REGEX "\\.cpp$")
  if(NOT sources)
    # An area whose folder is laid out but has no code yet: nothing to compile, links through.
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE "${PROJECT_SOURCE_DIR}/src")
    target_link_libraries(${target} INTERFACE ${A_LIBS})
    return()
  endif()
  file(GLOB headers CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.h" "${CMAKE_CURRENT_SOURCE_DIR}/views/*.h")
  add_library(${target} STATIC ${sources} ${headers})
  target_include_directories(${target} PUBLIC "${PROJECT_SOURCE_DIR}/src")
  target_link_libraries(${target} PUBLIC ${A_LIBS})
  quillora_warnings(${target})
  if(A_PCH_WIDGETS)
    target_precompile_headers(${target} PRIVATE ${QUILLORA_PCH_CORE} ${QUILLORA_PCH_WIDGETS})
  else()
    target_precompile_headers(${target} PRIVATE ${QUILLORA_PCH_CORE})
  endif()

  if(QUILLORA_BUILD_TESTS AND EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/tests")
    file(GLOB test_sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/tests/test_*.cpp")
    file(GLOB test_support CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/tests/support/*.cpp"
                                             "${CMAKE_CURRENT_SOURCE_DIR}/tests/support/*.h")
    foreach(test_source IN LISTS test_sources)
      get_filename_component(test_name "${test_source}" NAME_WE)
      set(exe "${target}_${test_name}")
      add_executable(${exe} "${test_source}" ${test_support})
      target_link_libraries(${exe} PRIVATE ${target} quillora_testing Qt6::Test)
      target_include_directories(${exe} PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}/tests")
      quillora_warnings(${exe})
      quillora_register_test(${exe} ${test_name})
    endforeach()
  endif()
endfunction()
