# Helpers shared by the folders' build files.

set(QX_MODULE_LIBRARIES "" CACHE INTERNAL "module static libraries in build order")

# One static library per module folder, from every source file below it but the ones named
# after EXCLUDE. Folders without sources yet are skipped, so a later step only has to add files.
# A sub-folder that is a library of its own (listed in QX_MODULE_FOLDERS) is left out of its
# parent's library. Each library links the one built before it (the floor below), so a file
# that needs a floor above its own fails to link.
function(qx_module_library folder)
  cmake_parse_arguments(arg "" "" "EXCLUDE" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${PROJECT_SOURCE_DIR}/${folder}/*.cpp ${PROJECT_SOURCE_DIR}/${folder}/*.c)
  foreach(excluded ${arg_EXCLUDE})
    list(REMOVE_ITEM sources ${PROJECT_SOURCE_DIR}/${folder}/${excluded})
  endforeach()
  foreach(other ${QX_MODULE_FOLDERS})
    string(FIND "${other}" "${folder}/" at)
    if(at EQUAL 0)
      list(FILTER sources EXCLUDE REGEX "^${PROJECT_SOURCE_DIR}/${other}/")
    endif()
  endforeach()
  if(NOT sources)
    return()
  endif()
  string(REPLACE "/" "_" name "${folder}")
  set(target qx_${name})
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  set_target_properties(${target} PROPERTIES CXX_VISIBILITY_PRESET hidden
                                             VISIBILITY_INLINES_HIDDEN ON)
  if(QX_MODULE_LIBRARIES)
    list(GET QX_MODULE_LIBRARIES -1 below)
    target_link_libraries(${target} PUBLIC ${below})
  else()
    target_link_libraries(${target} PUBLIC qxplatform)
  endif()
  set(QX_MODULE_LIBRARIES ${QX_MODULE_LIBRARIES} ${target} CACHE INTERNAL "")
endfunction()

# One GoogleTest binary per top-level folder, test_<folder>, linked with the libraries after
# the folder. QX_TEST_EXCLUDE (files of the folder) and QX_TEST_NAME (a name instead of the
# folder's) let one folder hold two binaries.
function(qx_test_binary folder)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
  foreach(excluded ${QX_TEST_EXCLUDE})
    list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/${excluded})
  endforeach()
  if(QX_TEST_ONLY)
    set(sources "")
    foreach(only ${QX_TEST_ONLY})
      list(APPEND sources ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/${only})
    endforeach()
  endif()
  if(NOT sources)
    return()
  endif()
  set(target test_${folder})
  if(QX_TEST_NAME)
    set(target test_${QX_TEST_NAME})
  endif()
  add_executable(${target} ${sources})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${target} PRIVATE GTest::gtest GTest::gmock GTest::gtest_main ${ARGN})
  # GCC 12 reports -Warray-bounds and -Wstringop-* inside libstdc++'s vector inserts of the tests' byte
  # builders at -O2 (a false positive fixed in GCC 13).
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE -Wno-array-bounds -Wno-stringop-overread
                                             -Wno-stringop-overflow)
  endif()
  target_compile_definitions(${target} PRIVATE
    QX_FIXTURES_DIR="${PROJECT_SOURCE_DIR}/tests/fixtures"
    QX_CORPORA_DIR="${PROJECT_SOURCE_DIR}/../shared/corpora")
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                       PROPERTIES TIMEOUT 300)
endfunction()
