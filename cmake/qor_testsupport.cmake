# The tests' builders of their inputs (tests/support) as one library, qor_testsupport: the test executables link
# it, and so do the benchmarks that build their inputs with it, in the bench preset too, which has no tests.
function(qor_add_testsupport)
  if(TARGET qor_testsupport)
    return()
  endif()
  if(NOT TARGET gtest)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
    add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  endif()
  # GoogleTest's own sources are not ours to change, and at -O3 g++ 12 sees an overlap that cannot happen in the
  # std::string insert that their "%" + string inlines (the same false positive our writers were rearranged to
  # avoid); the check stays on for every file of ours.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(gtest PRIVATE -Wno-restrict)
  endif()
  set(dir ${CMAKE_SOURCE_DIR}/tests)
  file(GLOB support_srcs CONFIGURE_DEPENDS ${dir}/support/*.cpp)
  add_library(qor_testsupport STATIC ${support_srcs})
  # Its batches are counted over the whole folder, so that a build that keeps some of its files only (the
  # ThreadSanitizer build's) batches them as every other build does.
  list(LENGTH support_srcs support_count)
  set_property(TARGET qor_testsupport PROPERTY QOR_UNITY_COUNT ${support_count})
  target_include_directories(qor_testsupport PUBLIC ${dir})
  # Its builders reach every folder (the game's world builder the game's routines, the editions' writers the file
  # readers), and an executable that takes one builder links the builder's whole unity batch: the support links
  # every folder's library, so that the other builders' calls find theirs after it on a link line that the linker
  # reads once (MinGW's GNU ld, which links the programs of the Windows build).
  target_link_libraries(qor_testsupport PUBLIC qor_all GTest::gtest)
  get_filename_component(shared_dir ${CMAKE_SOURCE_DIR}/../shared ABSOLUTE)
  # The checkout's paths reach the tests through support/test_paths.h, given to every test file first, and are
  # compiled into one object only: paths on the test files' own command lines would make each clone's test files
  # differ from every other clone's, and the compiler cache would answer none of them.
  target_compile_options(qor_testsupport PUBLIC "SHELL:-include ${dir}/support/test_paths.h")
  set(paths "QOR_SOURCE_PATH=\"${CMAKE_SOURCE_DIR}\"" "QOR_TESTDATA_PATH=\"${shared_dir}/testdata\""
            "QOR_BINARY_PATH=\"${CMAKE_BINARY_DIR}\"")
  set_source_files_properties(${dir}/support/test_paths.cpp PROPERTIES COMPILE_DEFINITIONS "${paths}")
endfunction()

# The builders compile in unity batches like the folders' libraries (cmake/qor.cmake, qor_unity): their files parse
# the same headers (GoogleTest's, the machine's, the game's) and compile the same inline code. Called once the files'
# own options are set and the selection made (qor_testsupport_only_for), by the folder that made the library, so that
# the files with options of their own compile alone.
function(qor_testsupport_unity)
  get_target_property(done qor_testsupport QOR_UNITY_DONE)
  if(done)
    return()
  endif()
  set_property(TARGET qor_testsupport PROPERTY QOR_UNITY_DONE ON)
  qor_unity(qor_testsupport)
endfunction()

# A build that compiles a selection of the test files (QOR_TEST_SUITES: the ThreadSanitizer build) links a few of the
# builders only, and compiling the others was most of its test support's time (of 54 files, its 7 concurrent test
# executables took 7). The support keeps the files its test files reach: a support header that a kept file includes
# (directly or through another header or source of tests/) brings the support sources of its name, foo.h the files
# foo.cpp and foo_*.cpp, and their own includes in turn. A builder defined in a file of another name fails the link of
# the executable that calls it, never a test run.
function(qor_testsupport_only_for)
  set(support ${CMAKE_SOURCE_DIR}/tests/support)
  file(GLOB support_srcs ${support}/*.cpp)
  set(todo ${ARGN} ${support}/test_paths.cpp)
  set(seen "")
  set(folders "")
  while(todo)
    list(POP_FRONT todo file)
    if(file IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${file})
    get_filename_component(file_dir ${file} DIRECTORY)
    file(STRINGS ${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^[^\"]*\"([^\"]+)\".*" "\\1" name "${line}")
      # A support source reached is a kept one: the folders its headers come from are the ones it links.
      if(file IN_LIST support_srcs AND name MATCHES "^([a-z0-9_]+)/" AND CMAKE_MATCH_1 IN_LIST QOR_FOLDERS)
        list(APPEND folders ${CMAKE_MATCH_1})
      endif()
      set(found "")
      foreach(base IN ITEMS ${file_dir} ${CMAKE_SOURCE_DIR}/tests ${CMAKE_SOURCE_DIR})
        cmake_path(ABSOLUTE_PATH name BASE_DIRECTORY ${base} NORMALIZE OUTPUT_VARIABLE path)
        if(EXISTS ${path} AND NOT IS_DIRECTORY ${path})
          set(found ${path})
          break()
        endif()
      endforeach()
      if(NOT found OR NOT found MATCHES "^${CMAKE_SOURCE_DIR}/tests/")
        continue()
      endif()
      list(APPEND todo ${found})
      if(found MATCHES "^${support}/([^/]+)\\.h$")
        set(stem ${CMAKE_MATCH_1})
        foreach(src IN LISTS support_srcs)
          get_filename_component(src_name ${src} NAME_WE)
          if(src_name STREQUAL stem OR src_name MATCHES "^${stem}_")
            list(APPEND todo ${src})
          endif()
        endforeach()
      endif()
    endforeach()
  endwhile()
  set(kept "")
  foreach(src IN LISTS support_srcs)
    if(src IN_LIST seen)
      list(APPEND kept ${src})
    endif()
  endforeach()
  set_property(TARGET qor_testsupport PROPERTY SOURCES ${kept})
  # Nor does it link every folder's library, only those whose headers its kept sources include (each brings the
  # folders below it), and each test executable its own folder's: the others, the game's above all, were a quarter of
  # the build's compile time, for tests that never call them. A call into a folder nothing links fails the link,
  # never a test run.
  list(REMOVE_DUPLICATES folders)
  set(libs GTest::gtest)
  foreach(folder IN LISTS folders)
    if(TARGET qor_${folder})
      list(APPEND libs qor_${folder})
    endif()
  endforeach()
  set_property(TARGET qor_testsupport PROPERTY LINK_LIBRARIES ${libs})
  set_property(TARGET qor_testsupport PROPERTY INTERFACE_LINK_LIBRARIES ${libs})
endfunction()
