# Build helpers shared by every folder: warnings, sanitizers, source collection.

if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  add_compile_options(-Wall -Wextra -Wno-unused-parameter)
endif()

if(QOR_SANITIZE STREQUAL "asan")
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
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

# Adds <folder>/*.cpp, and <folder>/win/*.cpp on Windows or <folder>/posix/*.cpp elsewhere.
function(qor_collect_sources target folder)
  set(dir ${CMAKE_SOURCE_DIR}/${folder})
  if(NOT IS_DIRECTORY ${dir})
    return()
  endif()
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
    target_sources(${target} PRIVATE ${src})
  endforeach()
endfunction()

# One static library per subsystem folder, qor_<folder>, once the folder has sources.
function(qor_folder_library folder)
  if(NOT IS_DIRECTORY ${CMAKE_SOURCE_DIR}/${folder})
    return()
  endif()
  add_library(qor_${folder} STATIC)
  qor_collect_sources(qor_${folder} ${folder})
  get_target_property(srcs qor_${folder} SOURCES)
  if(NOT srcs)
    # Headers only so far: keep an empty translation unit so the target links.
    target_sources(qor_${folder} PRIVATE ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  target_include_directories(qor_${folder} PUBLIC ${CMAKE_SOURCE_DIR})
  # With fuzz targets in the build, the libraries carry libFuzzer's coverage; the sanitizers' runtime
  # answers its calls in the test executables, libFuzzer only in the fuzz targets.
  if(QOR_FUZZ)
    target_compile_options(qor_${folder} PRIVATE -fsanitize=fuzzer-no-link)
  endif()
  if(WIN32)
    target_link_libraries(qor_${folder} PUBLIC user32 gdi32 winmm)
  else()
    find_package(Threads REQUIRED)
    target_link_libraries(qor_${folder} PUBLIC Threads::Threads)
  endif()
endfunction()

# A Windows program from every folder's library, the shared entry (wWinMain, an object of its own: the C
# runtime's call to it is resolved after the libraries) and the program's own source, which fills the routine
# tables of the layers above start-up before the entry runs. GUI subsystem, the program's resources.
function(qor_add_program name program_source)
  add_executable(${name} WIN32 ${CMAKE_SOURCE_DIR}/startup/win/startup_main_win.cpp ${program_source})
  target_link_libraries(${name} PRIVATE qor_all qor_host_resources)
  target_link_options(${name} PRIVATE -municode)
endfunction()
