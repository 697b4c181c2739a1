# vivix_library(NAME DIRS d... [EXCLUDE f...] DEPS t...)
# A static library of every .cpp directly inside the given folders. A folder with no sources yet
# gives an interface library, so later folders can already name it.
function(vivix_library name)
  cmake_parse_arguments(ARG "" "" "DIRS;EXCLUDE;DEPS" ${ARGN})
  set(sources "")
  foreach(dir IN LISTS ARG_DIRS)
    file(GLOB found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
    list(APPEND sources ${found})
  endforeach()
  foreach(ex IN LISTS ARG_EXCLUDE)
    list(REMOVE_ITEM sources ${CMAKE_SOURCE_DIR}/${ex})
  endforeach()
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
    target_compile_definitions(${name} PUBLIC VIVIX_RELEASE_DATE="${VIVIX_RELEASE_DATE}")
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
    target_compile_definitions(${name} INTERFACE VIVIX_RELEASE_DATE="${VIVIX_RELEASE_DATE}")
  endif()
endfunction()

# vivix_tests(NAME DIRS d... DEPS t...)
# One GoogleTest binary of every .cpp in the folders; each test case becomes its own CTest test.
# Test suites whose name contains "Thread" are run again under TSan by tools/test.
function(vivix_tests name)
  cmake_parse_arguments(ARG "" "" "DIRS;DEPS" ${ARGN})
  set(sources "")
  foreach(dir IN LISTS ARG_DIRS)
    file(GLOB found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
    list(APPEND sources ${found})
  endforeach()
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    VIVIX_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    VIVIX_BINARY_DIR="${CMAKE_BINARY_DIR}")
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 30
    PROPERTIES TIMEOUT 120 ENVIRONMENT "VIVIX_BINARY_DIR=${CMAKE_BINARY_DIR}")
endfunction()

# vivix_qt_library(NAME DIRS d... DEPS t...)
# vivix_library with Qt 6 Widgets: moc, uic and rcc run on this target only, and every .qrc
# file of the folders is compiled in. Only config/ (and setup/) use it.
function(vivix_qt_library name)
  cmake_parse_arguments(ARG "" "" "DIRS;DEPS" ${ARGN})
  vivix_library(${name} DIRS ${ARG_DIRS} DEPS ${ARG_DEPS} Qt6::Widgets)
  get_target_property(type ${name} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    return()
  endif()
  set_target_properties(${name} PROPERTIES AUTOMOC ON AUTOUIC ON AUTORCC ON)
  foreach(dir IN LISTS ARG_DIRS)
    file(GLOB resources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.qrc)
    target_sources(${name} PRIVATE ${resources})
  endforeach()
endfunction()

# vivix_qt_tests(NAME DIRS d... DEPS t... PLATFORM offscreen|xcb)
# vivix_tests for Qt pages: QtTest is linked and every test runs on the given Qt platform.
function(vivix_qt_tests name)
  cmake_parse_arguments(ARG "" "PLATFORM" "DIRS;DEPS" ${ARGN})
  set(sources "")
  foreach(dir IN LISTS ARG_DIRS)
    file(GLOB found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
    list(APPEND sources ${found})
  endforeach()
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} Qt6::Test GTest::gtest GTest::gmock
    GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    VIVIX_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    VIVIX_BINARY_DIR="${CMAKE_BINARY_DIR}")
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 30
    PROPERTIES TIMEOUT 120
    ENVIRONMENT "VIVIX_BINARY_DIR=${CMAKE_BINARY_DIR};QT_QPA_PLATFORM=${ARG_PLATFORM}")
endfunction()
