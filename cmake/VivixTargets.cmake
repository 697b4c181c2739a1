# vivix_library(NAME DIRS d... [TYPE STATIC|SHARED|MODULE] [INCLUDES i...] [EXCLUDE f...]
#               DEPS t...)
# A library of every .cpp directly inside the given folders: STATIC unless TYPE says otherwise
# (SHARED or MODULE for the configuration program, setup and plug-ins, which are loaded on
# demand). Its users include its headers as "folder/file.h" from the repository root, or from
# the INCLUDES folders alone when given (the plug-in kit, whose users must not reach the
# program's own headers). A folder with no sources yet gives an interface library, so later
# folders can already name it. The folders are kept in the target's VIVIX_DIRS property, where
# vivix_tests finds the matching test folders.
function(vivix_library name)
  cmake_parse_arguments(ARG "" "TYPE" "DIRS;INCLUDES;EXCLUDE;DEPS" ${ARGN})
  if(NOT ARG_TYPE)
    set(ARG_TYPE STATIC)
  endif()
  set(includes ${CMAKE_SOURCE_DIR})
  if(ARG_INCLUDES)
    list(TRANSFORM ARG_INCLUDES PREPEND ${CMAKE_SOURCE_DIR}/ OUTPUT_VARIABLE includes)
  endif()
  set(sources "")
  foreach(dir IN LISTS ARG_DIRS)
    file(GLOB found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
    list(APPEND sources ${found})
  endforeach()
  foreach(ex IN LISTS ARG_EXCLUDE)
    list(REMOVE_ITEM sources ${CMAKE_SOURCE_DIR}/${ex})
  endforeach()
  if(sources)
    add_library(${name} ${ARG_TYPE} ${sources})
    target_include_directories(${name} PUBLIC ${includes})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
    target_compile_definitions(${name} PUBLIC VIVIX_RELEASE_DATE="${VIVIX_RELEASE_DATE}")
    if(NOT ARG_TYPE STREQUAL "STATIC")
      # A loaded library keeps its copies of the static libraries to itself, and binds its own
      # references inside itself.
      target_link_options(${name} PRIVATE -Wl,--exclude-libs,ALL -Wl,-Bsymbolic)
    endif()
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${includes})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
    target_compile_definitions(${name} INTERFACE VIVIX_RELEASE_DATE="${VIVIX_RELEASE_DATE}")
  endif()
  set_target_properties(${name} PROPERTIES VIVIX_DIRS "${ARG_DIRS}")
endfunction()

# vivix_tests(NAME [FOR library] [DIRS d...] DEPS t...)
# One GoogleTest binary of every .cpp in the folders; each test case becomes its own CTest test.
# FOR names the library under test: its folders' mirrors under tests/ that exist are added to
# DIRS, and the library to DEPS.
# Test suites whose name contains "Thread" are run again under TSan by tools/test.
function(vivix_tests name)
  cmake_parse_arguments(ARG "" "FOR" "DIRS;DEPS" ${ARGN})
  if(ARG_FOR)
    get_target_property(libraryDirs ${ARG_FOR} VIVIX_DIRS)
    foreach(dir IN LISTS libraryDirs)
      if(IS_DIRECTORY ${CMAKE_SOURCE_DIR}/tests/${dir})
        list(APPEND ARG_DIRS tests/${dir})
      endif()
    endforeach()
    list(APPEND ARG_DEPS ${ARG_FOR})
  endif()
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

# vivix_qt_library(NAME DIRS d... [TYPE STATIC|SHARED|MODULE] [EXCLUDE f...] DEPS t...)
# vivix_library with Qt 6 Widgets: moc, uic and rcc run on this target only, and every .qrc
# file of the folders is compiled in. Only config/ (and setup/) use it.
function(vivix_qt_library name)
  cmake_parse_arguments(ARG "" "TYPE" "DIRS;EXCLUDE;DEPS" ${ARGN})
  set(type STATIC)
  if(ARG_TYPE)
    set(type ${ARG_TYPE})
  endif()
  vivix_library(${name} DIRS ${ARG_DIRS} TYPE ${type} EXCLUDE ${ARG_EXCLUDE}
    DEPS ${ARG_DEPS} Qt6::Widgets)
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
# vivix_tests for Qt pages: QtTest is linked, and the binary runs its tests on the given Qt
# platform (VIVIX_QT_PLATFORM, which the tests' QApplication sets for itself).
function(vivix_qt_tests name)
  cmake_parse_arguments(ARG "" "PLATFORM" "DIRS;DEPS" ${ARGN})
  vivix_tests(${name} DIRS ${ARG_DIRS} DEPS ${ARG_DEPS} Qt6::Test)
  if(TARGET ${name})
    target_compile_definitions(${name} PRIVATE VIVIX_QT_PLATFORM="${ARG_PLATFORM}")
  endif()
endfunction()
