# Build helpers shared by every folder: warnings, sanitizers, source collection.

if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  add_compile_options(-Wall -Wextra -Wno-unused-parameter)
endif()

if(QOR_SANITIZE STREQUAL "asan")
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
  # The check for a use of a returned function's locals is the runtime's to turn on (its option
  # detect_stack_use_after_return), off unless a run asks, and no run here asks: what the compiler adds for it to
  # every function with locals (a test's body at -O0 has dozens) only made the build slower, a quarter of the test
  # files' compile time.
  include(CheckCXXCompilerFlag)
  check_cxx_compiler_flag(-fsanitize-address-use-after-return=never QOR_HAVE_ASAN_UAR_NEVER)
  if(QOR_HAVE_ASAN_UAR_NEVER)
    add_compile_options(-fsanitize-address-use-after-return=never)
  endif()
elseif(QOR_SANITIZE STREQUAL "tsan")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()

# lld links the native executables (sanitized, with debug lines) in about half the default linker's time.
# Debian's MinGW g++ accepts -fuse-ld=lld but links with its own GNU ld regardless; its links are short.
if(NOT WIN32)
  include(CheckLinkerFlag)
  check_linker_flag(CXX -fuse-ld=lld QOR_HAVE_LLD)
  if(QOR_HAVE_LLD)
    add_link_options(-fuse-ld=lld)
  endif()
endif()

if(WIN32)
  add_link_options(-static -static-libgcc -static-libstdc++)
  add_compile_definitions(WIN32_LEAN_AND_MEAN NOMINMAX UNICODE _UNICODE)
endif()

# The library sources of a folder: <folder>/*.cpp, and <folder>/win/*.cpp on Windows or <folder>/posix/*.cpp
# elsewhere.
function(qor_folder_sources var folder)
  set(dir ${CMAKE_SOURCE_DIR}/${folder})
  set(kept "")
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  foreach(src IN LISTS srcs)
    if(src MATCHES "/win/" AND NOT WIN32)
      continue()
    endif()
    if(src MATCHES "/posix/" AND WIN32)
      continue()
    endif()
    if(src MATCHES "/(tools|data)/")
      continue()
    endif()
    if(src IN_LIST QOR_PROGRAM_SOURCES)
      continue()
    endif()
    list(APPEND kept ${src})
  endforeach()
  set(${var} ${kept} PARENT_SCOPE)
endfunction()

# The fuzz targets need libFuzzer's coverage in the code they reach, and the tests and benchmarks must not carry
# it: its edge counters, written by every worker thread, made the native tests two and a half times slower (on
# eight threads, twenty times the processor time of a parallel test). The fuzz targets link copies of the
# libraries of their own, qor_<folder>_cov, with it. Coverage guides the fuzzer only in code its runs execute, so
# only the sources fuzz/reached_sources.txt lists (scripts/fuzz-reached measures them) are compiled twice, plain
# and with coverage; every other file is compiled once, plain (qor_<folder>_shared): the plain library holds its
# object, and the fuzz targets take it from qor_<folder>_shared_objects, which qor_all_cov links after every copy
# (so a copy alone is not a whole library: qor_all_cov is). QOR_FUZZ_COVERAGE_EVERYWHERE gives every file coverage,
# for measuring what the fuzz targets reach.
option(QOR_FUZZ_COVERAGE_EVERYWHERE "The fuzz targets' libraries carry coverage in every source" OFF)
if(QOR_FUZZ AND NOT QOR_FUZZ_COVERAGE_EVERYWHERE)
  set(QOR_FUZZ_REACHED_LIST ${CMAKE_SOURCE_DIR}/fuzz/reached_sources.txt)
  set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${QOR_FUZZ_REACHED_LIST})
  file(STRINGS ${QOR_FUZZ_REACHED_LIST} QOR_FUZZ_REACHED REGEX "^[^#]")
endif()

# The functions the copies with coverage leave without it (fuzz/coverage_ignored.txt says which and why).
if(QOR_FUZZ)
  set(QOR_FUZZ_COVERAGE_IGNORED ${CMAKE_SOURCE_DIR}/fuzz/coverage_ignored.txt)
  set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${QOR_FUZZ_COVERAGE_IGNORED})
  file(MD5 ${QOR_FUZZ_COVERAGE_IGNORED} QOR_FUZZ_COVERAGE_IGNORED_HASH)
endif()

# One static library per subsystem folder, qor_<folder>, once the folder has sources; with the fuzz targets, its
# copy qor_<folder>_cov.
function(qor_folder_library folder)
  if(NOT IS_DIRECTORY ${CMAKE_SOURCE_DIR}/${folder})
    return()
  endif()
  qor_folder_sources(srcs ${folder})
  # The parts of a folder batch their files as the whole folder would, so that files meet only neighbours they
  # meet in the other builds.
  list(LENGTH srcs count)
  if(NOT QOR_FUZZ)
    qor_folder_part(qor_${folder} STATIC "${srcs}" ${count} OFF)
    return()
  endif()
  set(reached "")
  set(shared "")
  foreach(src IN LISTS srcs)
    file(RELATIVE_PATH key ${CMAKE_SOURCE_DIR} ${src})
    if(QOR_FUZZ_COVERAGE_EVERYWHERE OR key IN_LIST QOR_FUZZ_REACHED)
      list(APPEND reached ${src})
    else()
      list(APPEND shared ${src})
    endif()
  endforeach()
  qor_folder_part(qor_${folder} STATIC "${reached}" ${count} OFF)
  qor_folder_part(qor_${folder}_cov STATIC "${reached}" ${count} ON)
  if(shared)
    qor_folder_part(qor_${folder}_shared OBJECT "${shared}" ${count} OFF)
    target_sources(qor_${folder} PRIVATE $<TARGET_OBJECTS:qor_${folder}_shared>)
    # The fuzz targets take the shared objects from archives of their own, after every folder's copy with coverage
    # on the link line (qor_all_cov): the linker then takes a header's inline function, of which every file that
    # calls it holds a copy, from a file with coverage wherever the fuzz targets' own calls reach one, and not from
    # a shared object that merely happened to be pulled in first.
    add_library(qor_${folder}_shared_objects STATIC $<TARGET_OBJECTS:qor_${folder}_shared>)
    set_target_properties(qor_${folder}_shared_objects PROPERTIES LINKER_LANGUAGE CXX)
  endif()
endfunction()

# A library of the given type from srcs, files of a folder of count sources.
function(qor_folder_part target type srcs count coverage)
  add_library(${target} ${type} ${srcs})
  if(NOT srcs)
    # Headers only so far, or every file shared: keep an empty translation unit so the target links.
    target_sources(${target} PRIVATE ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR})
  if(QOR_UNITY_LIBRARIES)
    set_property(TARGET ${target} PROPERTY QOR_UNITY_COUNT ${count})
    qor_unity(${target})
  endif()
  if(coverage)
    # Named from the build's top folder, where the compiles run, so that a fresh clone in another folder still hits
    # the cache: ccache takes the path as it stands.
    file(RELATIVE_PATH ignored ${CMAKE_BINARY_DIR} ${QOR_FUZZ_COVERAGE_IGNORED})
    target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link -fsanitize-coverage-ignorelist=${ignored})
    # The list's hash on the command line: its objects compile anew (and miss the cache) when the list changes.
    target_compile_definitions(${target} PRIVATE QOR_FUZZ_COVERAGE_IGNORED_HASH=${QOR_FUZZ_COVERAGE_IGNORED_HASH})
    # The machine's helpers inlined where the compiler chooses (machine/vm_memory.h).
    target_compile_definitions(${target} PRIVATE QOR_VM_INLINE_BY_CHOICE)
  endif()
  if(WIN32)
    target_link_libraries(${target} PUBLIC user32 gdi32 winmm)
  else()
    find_package(Threads REQUIRED)
    target_link_libraries(${target} PUBLIC Threads::Threads)
  endif()
endfunction()

# A Windows program from every folder's library, the shared entry (wWinMain, an object of its own: the C
# runtime's call to it is resolved after the libraries) and the program's own source, which fills the routine
# tables of the layers above start-up before the entry runs. GUI subsystem, the program's resources. The entry
# is compiled once for every program (qor_program_entry), as the libraries are.
function(qor_add_program name program_source)
  if(NOT TARGET qor_program_entry)
    add_library(qor_program_entry OBJECT ${CMAKE_SOURCE_DIR}/startup/win/startup_main_win.cpp)
    target_link_libraries(qor_program_entry PRIVATE qor_all)
  endif()
  add_executable(${name} WIN32 $<TARGET_OBJECTS:qor_program_entry> ${program_source})
  target_link_libraries(${name} PRIVATE qor_all qor_host_resources)
  target_link_options(${name} PRIVATE -municode)
endfunction()

# Unity batches: a target's C++ sources compile as a few translation units, each including several of them, so
# that the headers they share (GoogleTest's above all) are parsed and their inline code compiled once a batch,
# not once a file. A file's batch follows from a hash of its name, and the number of batches is the smallest power
# of two that keeps their average at QOR_UNITY_BATCH files or fewer: a new file changes only its own batch (the others
# keep their cache entries), and when the count of batches doubles, each batch splits in two, so files that
# compile together today never meet a new neighbour but a new file. The batch files include their sources by
# paths relative to themselves, so that a clone in another folder compiles the same text and hits the cache.
# Names at file scope (anonymous namespaces, statics) are shared within a batch: two files of one batch that
# define the same one fail to compile with a redefinition (or an ambiguous reference, where a file's
# using-directive meets another's name), which a file-specific name or a qualified one mends. Files with properties
# of their own compile alone, and so do the library files listed in cmake/qor_unity_alone.cmake (names of theirs
# still meet a neighbour's); QOR_UNITY_BATCH 0 or 1 turns batching off. The folders' libraries are batched too
# (QOR_UNITY_LIBRARIES): their files parse the same headers and compile the same inline code, about half of a
# library's compile time. A program that needs one file of a batch links all of it, which is sound as a folder's files
# reach only their own library and the folders below it, which its library links; it only makes some executables
# larger.
set(QOR_UNITY_BATCH 12 CACHE STRING "Average C++ sources per unity batch (0 or 1: none)")
include(${CMAKE_CURRENT_LIST_DIR}/qor_unity_alone.cmake)
option(QOR_UNITY_LIBRARIES "Unity batches for the folders' libraries too" ON)
# The number of batches for count files: the smallest power of two that keeps their average at QOR_UNITY_BATCH or
# fewer.
function(qor_unity_batches var count)
  set(size ${QOR_UNITY_BATCH})
  if(ARGC GREATER 2)
    set(size ${ARGV2})
  endif()
  set(batches 1)
  math(EXPR room "${size}")
  while(count GREATER room)
    math(EXPR batches "${batches} * 2")
    math(EXPR room "${batches} * ${size}")
  endwhile()
  set(${var} ${batches} PARENT_SCOPE)
endfunction()
# The batch of the source file abs among batches: a hash of its path in the checkout.
function(qor_unity_batch_of var abs batches)
  file(RELATIVE_PATH key ${CMAKE_SOURCE_DIR} ${abs})
  string(MD5 hash "${key}")
  string(SUBSTRING ${hash} 0 6 hash)
  math(EXPR i "0x${hash} % ${batches}")
  set(${var} ${i} PARENT_SCOPE)
endfunction()
# Writes the batch `path` that includes `files`; with `entry` ("<macro> <prefix>"), each file between a definition of
# the macro as the prefix and the file's name and its removal (the fuzz targets' entry, named after its file).
# Rewritten only when its text changes, so that a configure run leaves the batch's object as it is. Two files'
# helpers of one name but different parameters do not clash: they overload, and a call of one file may silently take
# its neighbour's; the file's own helper is then unused, which the batch's -Werror=unused-function makes an error.
function(qor_unity_write_batch path files entry)
  get_filename_component(dir ${path} DIRECTORY)
  string(REGEX MATCH "^[A-Za-z_][A-Za-z0-9_]*" macro "${entry}")
  set(text "")
  foreach(abs IN LISTS files)
    file(RELATIVE_PATH rel ${dir} ${abs})
    if(macro)
      get_filename_component(name ${abs} NAME_WE)
      string(APPEND text "#define ${entry}${name}\n#include \"${rel}\"\n#undef ${macro}\n")
    else()
      string(APPEND text "#include \"${rel}\"\n")
    endif()
  endforeach()
  file(CONFIGURE OUTPUT ${path} CONTENT "${text}" @ONLY)
  set_source_files_properties(${path} PROPERTIES COMPILE_OPTIONS -Werror=unused-function)
endfunction()
function(qor_unity target)
  if(QOR_UNITY_BATCH LESS_EQUAL 1)
    return()
  endif()
  get_target_property(srcs ${target} SOURCES)
  get_target_property(src_dir ${target} SOURCE_DIR)
  set(batchable "")
  set(others "")
  # Batches are counted over every C++ file, those that compile alone too, so that the Windows build's batches are
  # the native build's less the files with Windows headers: a clash of names shows in both builds.
  set(count 0)
  foreach(src IN LISTS srcs)
    cmake_path(ABSOLUTE_PATH src BASE_DIRECTORY ${src_dir} NORMALIZE OUTPUT_VARIABLE abs)
    get_source_file_property(defs ${abs} COMPILE_DEFINITIONS)
    get_source_file_property(opts ${abs} COMPILE_OPTIONS)
    # <windows.h> leaves its empty far and near macros behind, which would break the machine's headers in the
    # files after it, and the Windows headers that come later need them: a file that includes them compiles alone.
    set(win_includes "")
    if(WIN32 AND abs MATCHES "\\.(cpp|cc)$")
      file(STRINGS ${abs} win_includes REGEX "#include[ \t]*[<\"][^>\"]*(windows\\.h|_win\\.h|/win/)")
    endif()
    if(abs MATCHES "\\.(cpp|cc)$")
      math(EXPR count "${count} + 1")
    endif()
    file(RELATIVE_PATH key ${CMAKE_SOURCE_DIR} ${abs})
    if(key IN_LIST QOR_UNITY_ALONE)
      set(win_includes alone)
    endif()
    if(abs MATCHES "\\.(cpp|cc)$" AND NOT defs AND NOT opts AND NOT win_includes)
      list(APPEND batchable ${abs})
    else()
      list(APPEND others ${src})
    endif()
  endforeach()
  # A target that holds a selection of a folder's files (the ThreadSanitizer build's) gives the folder's count, so
  # that its files fall in the batches they have in the other builds and meet no neighbour they do not meet there.
  get_target_property(folder_count ${target} QOR_UNITY_COUNT)
  if(folder_count)
    set(count ${folder_count})
  endif()
  list(LENGTH batchable n)
  if(n LESS 2)
    return()
  endif()
  get_target_property(size ${target} QOR_UNITY_SIZE)
  if(NOT size)
    set(size ${QOR_UNITY_BATCH})
  endif()
  qor_unity_batches(batches ${count} ${size})
  set(unity_dir ${CMAKE_BINARY_DIR}/unity/${target})
  math(EXPR last "${batches} - 1")
  foreach(i RANGE 0 ${last})
    set(batch_${i} "")
  endforeach()
  list(SORT batchable)
  foreach(abs IN LISTS batchable)
    qor_unity_batch_of(i ${abs} ${batches})
    list(APPEND batch_${i} ${abs})
  endforeach()
  set(new_srcs ${others})
  foreach(i RANGE 0 ${last})
    list(LENGTH batch_${i} n)
    if(n EQUAL 0)
      continue()
    elseif(n EQUAL 1)
      # Alone in its batch, the file compiles as itself and keeps the cache entry it has without batches.
      list(APPEND new_srcs ${batch_${i}})
      continue()
    endif()
    qor_unity_write_batch(${unity_dir}/batch_${i}.cpp "${batch_${i}}" "")
    list(APPEND new_srcs ${unity_dir}/batch_${i}.cpp)
  endforeach()
  # Batches of an earlier configure run that this one does not have would only mislead a reader of the folder.
  file(GLOB stale ${unity_dir}/batch_*.cpp)
  list(REMOVE_ITEM stale ${new_srcs})
  if(stale)
    file(REMOVE ${stale})
  endif()
  set_property(TARGET ${target} PROPERTY SOURCES ${new_srcs})
endfunction()
