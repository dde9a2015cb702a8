# Helpers shared by the folders' build files.

set(QX_MODULE_LIBRARIES "" CACHE INTERNAL "module static libraries in build order")

# One static library per module folder, from every source file below it. Folders
# without sources yet are skipped, so a later step only has to add files.
# A sub-folder that is a library of its own (listed in QX_MODULE_FOLDERS) is left out of its
# parent's library.
function(qx_module_library folder)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${PROJECT_SOURCE_DIR}/${folder}/*.cpp ${PROJECT_SOURCE_DIR}/${folder}/*.c)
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
  # Folders reach each other only through the whole module (or a test) that links them all.
  target_link_libraries(${target} PUBLIC qxplatform)
  set(QX_MODULE_LIBRARIES ${QX_MODULE_LIBRARIES} ${target} CACHE INTERNAL "")
endfunction()

# One GoogleTest binary per top-level folder.
function(qx_test_binary folder)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
  if(NOT sources)
    return()
  endif()
  set(target test_${folder})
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
