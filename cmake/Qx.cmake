# Helpers that every folder's CMakeLists.txt uses. A module, a library, a test or a benchmark is a
# few lines: the word sizes it is built for, its sources and what it links.
#
# QX_WORDS is 32 or 64 in the Windows builds and "native" in the build for the build machine, where
# only portable code (no Windows header) is compiled, with sanitizers when QX_SANITIZE is on.

include_guard(GLOBAL)

set(QX_STAGE "${PROJECT_SOURCE_DIR}/build/stage" CACHE PATH "where the deliverables are laid out")
if(QX_WORDS STREQUAL "64")
  set(QX_STANDIN_SUFFIX 64)
else()
  set(QX_STANDIN_SUFFIX "")
endif()

# True when a target declared for WORDS (a list of 32, 64) and PORTABLE is built in this build.
function(_qx_wanted out words portable)
  if(NOT words)
    set(words 32 64)
  endif()
  if(QX_WORDS STREQUAL "native")
    set(${out} ${portable} PARENT_SCOPE)
  elseif(QX_WORDS IN_LIST words)
    set(${out} TRUE PARENT_SCOPE)
  else()
    set(${out} FALSE PARENT_SCOPE)
  endif()
endfunction()

# Compiler settings shared by all our code.
function(qx_flags target)
  target_compile_features(${target} PRIVATE cxx_std_20)
  set_target_properties(${target} PROPERTIES CXX_EXTENSIONS OFF)
  # -Wrestrict gives false alarms on the standard library's strings at -O3 with this compiler.
  # Line tables are enough for crash addresses and keep the static test programs small.
  if(QX_FUZZ)
    # The fuzz build's compiler (clang) warns of other things than the one the code is kept clean
    # for: its warnings stay warnings.
    target_compile_options(${target} PRIVATE -Wall -Wextra $<$<CONFIG:RelWithDebInfo>:-g1>)
  else()
    target_compile_options(${target} PRIVATE -Wall -Wextra -Werror -Wno-restrict
                                             $<$<CONFIG:RelWithDebInfo>:-g1>)
  endif()
  if(QX_WORDS STREQUAL "native")
    if(QX_FUZZ)
      # Coverage for libFuzzer in every library a target links; the targets add the fuzzer's main.
      target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link,address,undefined
                                                -fno-sanitize-recover=all -fno-omit-frame-pointer)
      target_link_options(${target} PRIVATE -fsanitize=address,undefined)
    elseif(QX_SANITIZE)
      target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-sanitize-recover=all
                                                -fno-omit-frame-pointer)
      target_link_options(${target} PRIVATE -fsanitize=address,undefined)
    endif()
  else()
    target_compile_definitions(${target} PRIVATE UNICODE _UNICODE NOMINMAX _WIN32_WINNT=0x0601
                                                 WINVER=0x0601 __USE_MINGW_ANSI_STDIO=1)
    if(QX_WORDS STREQUAL "32")
      # Tables built from doubles need SSE arithmetic and an aligned stack in callbacks.
      target_compile_options(${target} PRIVATE -msse2 -mfpmath=sse -mstackrealign)
    endif()
    target_link_options(${target} PRIVATE -static -static-libgcc -static-libstdc++)
    target_link_directories(${target} PRIVATE "${CMAKE_BINARY_DIR}/threads")
  endif()
endfunction()

# One precompiled <windows.h> per build, shared by every Windows target (each of its own would
# cost some 60 MB).
if(NOT QX_WORDS STREQUAL "native")
  file(WRITE "${CMAKE_BINARY_DIR}/qx_pch.cpp" "// The shared precompiled header is built here.\n")
  add_library(qx_pch STATIC "${CMAKE_BINARY_DIR}/qx_pch.cpp")
  qx_flags(qx_pch)
  target_precompile_headers(qx_pch PRIVATE "$<$<COMPILE_LANGUAGE:CXX>:<windows.h>>")
endif()

# The threads library as the compiler links it into every Windows module, with the variable that
# holds its thread-local slot made visible, so that a DLL gives the slot back when it is unloaded
# (common/src/ThreadsSlot.cpp, linked into each DLL). The compiler's own copy never gives it back: a
# process that loads and frees our DLLs a thousand times would have no slot left.
if(NOT QX_WORDS STREQUAL "native")
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libwinpthread.a
                  OUTPUT_VARIABLE qx_threads_archive OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT IS_ABSOLUTE "${qx_threads_archive}" OR NOT EXISTS "${qx_threads_archive}")
    message(FATAL_ERROR "the compiler names no threads library (libwinpthread.a)")
  endif()
  # 32-bit C names carry a leading underscore.
  if(QX_WORDS STREQUAL "32")
    set(qx_threads_slot_symbol __pthread_tls)
  else()
    set(qx_threads_slot_symbol _pthread_tls)
  endif()
  set(QX_THREADS_LIBDIR "${CMAKE_BINARY_DIR}/threads")
  file(MAKE_DIRECTORY "${QX_THREADS_LIBDIR}")
  execute_process(COMMAND ${CMAKE_OBJCOPY} --globalize-symbol=${qx_threads_slot_symbol}
                          "${qx_threads_archive}" "${QX_THREADS_LIBDIR}/libwinpthread.a"
                  RESULT_VARIABLE qx_objcopy_result)
  if(NOT qx_objcopy_result EQUAL 0)
    message(FATAL_ERROR "could not copy the threads library ${qx_threads_archive}")
  endif()
  # The compiler asks for it as -lpthread.
  file(COPY_FILE "${QX_THREADS_LIBDIR}/libwinpthread.a" "${QX_THREADS_LIBDIR}/libpthread.a")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${qx_threads_archive}")
  add_library(qx_threads_slot OBJECT "${PROJECT_SOURCE_DIR}/common/src/ThreadsSlot.cpp")
  qx_flags(qx_threads_slot)
endif()

function(_qx_pch target portable)
  if(NOT portable AND NOT QX_WORDS STREQUAL "native")
    target_precompile_headers(${target} REUSE_FROM qx_pch)
  endif()
endfunction()

# qx_library(NAME target [PORTABLE] [WORDS 32 64] SOURCES ... [INCLUDE dir ...] [LIBS ...]
#            [PRIVATE_LIBS ...])
# A static library. INCLUDE folders and LIBS are public. PORTABLE code includes no Windows header and
# is also built natively.
function(qx_library)
  cmake_parse_arguments(A "PORTABLE;INTERFACE" "NAME" "WORDS;SOURCES;INCLUDE;LIBS;PRIVATE_LIBS" ${ARGN})
  _qx_wanted(wanted "${A_WORDS}" ${A_PORTABLE})
  if(NOT wanted)
    return()
  endif()
  if(A_INTERFACE OR NOT A_SOURCES)
    add_library(${A_NAME} INTERFACE)
    target_include_directories(${A_NAME} INTERFACE ${A_INCLUDE})
    target_link_libraries(${A_NAME} INTERFACE ${A_LIBS})
    return()
  endif()
  add_library(${A_NAME} STATIC ${A_SOURCES})
  qx_flags(${A_NAME})
  _qx_pch(${A_NAME} "${A_PORTABLE}")
  target_include_directories(${A_NAME} PUBLIC ${A_INCLUDE})
  target_link_libraries(${A_NAME} PUBLIC ${A_LIBS} PRIVATE ${A_PRIVATE_LIBS})
endfunction()

# Exports come from the .def file as written: "Name=Name@16 @1" for a plain name of a __stdcall
# function, "_Name@8"=Name@8 for a decorated one, "Name@4 @23 NONAME" for an ordinal only.
#
# qx_module(NAME target OUTPUT File.dll KIND DLL|EXE|GUI [WORDS 32|64] SOURCES ... [DEF file.def]
#           [LIBS ...] [STAGE ""|platform|sim])
# A Windows module under its real file name, laid out in build/stage (deliverables) or in
# build/stage/platform and build/stage/sim (stand-ins; the 64-bit ones in platform64 and sim64).
function(qx_module)
  cmake_parse_arguments(A "" "NAME;OUTPUT;KIND;STAGE;DEF" "WORDS;SOURCES;LIBS" ${ARGN})
  if(NOT A_WORDS)
    set(A_WORDS 32)
  endif()
  _qx_wanted(wanted "${A_WORDS}" FALSE)
  if(NOT wanted)
    return()
  endif()
  if(A_KIND STREQUAL "DLL")
    add_library(${A_NAME} SHARED ${A_SOURCES} ${A_DEF})
    target_link_libraries(${A_NAME} PRIVATE qx_threads_slot)
  elseif(A_KIND STREQUAL "GUI")
    add_executable(${A_NAME} WIN32 ${A_SOURCES})
  else()
    add_executable(${A_NAME} ${A_SOURCES})
  endif()
  qx_flags(${A_NAME})
  _qx_pch(${A_NAME} FALSE)
  target_link_libraries(${A_NAME} PRIVATE ${A_LIBS})
  get_filename_component(base "${A_OUTPUT}" NAME_WLE)
  get_filename_component(ext "${A_OUTPUT}" LAST_EXT)
  set(dir "${QX_STAGE}")
  if(A_STAGE)
    set(dir "${QX_STAGE}/${A_STAGE}${QX_STANDIN_SUFFIX}")
  endif()
  set_target_properties(${A_NAME} PROPERTIES PREFIX "" OUTPUT_NAME "${base}" SUFFIX "${ext}"
                        RUNTIME_OUTPUT_DIRECTORY "${dir}"
                        ARCHIVE_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/lib"
                        ARCHIVE_OUTPUT_NAME "${A_NAME}")
endfunction()

# qx_test(NAME target [NATIVE] [WORDS 32 64] SOURCES ... [LIBS ...] [TIMEOUT seconds] [ARGS ...]
#         [LABELS ...])
# A GoogleTest program. In the Windows builds it runs under Wine in a fresh prefix of its own, with
# a virtual display of its own (without a window manager), a watcher for message boxes and crashes,
# and a time limit (default 60 s). NATIVE also
# builds and runs it on the build machine, under the sanitizers.
function(qx_test)
  cmake_parse_arguments(A "NATIVE" "NAME;TIMEOUT" "WORDS;SOURCES;LIBS;ARGS;LABELS;PROPERTIES" ${ARGN})
  if(NOT A_WORDS)
    set(A_WORDS 32)
  endif()
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 60)
  endif()
  _qx_wanted(wanted "${A_WORDS}" ${A_NATIVE})
  if(NOT wanted)
    return()
  endif()
  add_executable(${A_NAME} ${A_SOURCES})
  qx_flags(${A_NAME})
  target_link_libraries(${A_NAME} PRIVATE ${A_LIBS})
  set_target_properties(${A_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests")
  if(QX_WORDS STREQUAL "native")
    target_link_libraries(${A_NAME} PRIVATE gtest gmock gtest_main)
    add_test(NAME ${A_NAME} COMMAND ${A_NAME} ${A_ARGS})
    # A temporary folder of its own, as a Windows test has in its prefix: programs that run side
    # by side, here or in another build, must not read each other's files.
    set(temp "${CMAKE_CURRENT_BINARY_DIR}/${A_NAME}.tmp")
    file(MAKE_DIRECTORY "${temp}")
    set_tests_properties(${A_NAME} PROPERTIES
                         ENVIRONMENT "TMPDIR=${temp};TEST_TMPDIR=${temp};TEMP=${temp};TMP=${temp}")
  else()
    _qx_pch(${A_NAME} FALSE)
    target_link_libraries(${A_NAME} PRIVATE qx_testmain)
    add_test(NAME ${A_NAME}
             COMMAND "${PROJECT_SOURCE_DIR}/tools/wintest" --timeout ${A_TIMEOUT} --own-display
                     "$<TARGET_FILE:${A_NAME}>" ${A_ARGS})
  endif()
  math(EXPR limit "${A_TIMEOUT} + 30")
  set_tests_properties(${A_NAME} PROPERTIES TIMEOUT ${limit} LABELS "${A_LABELS}" ${A_PROPERTIES})
endfunction()

# qx_fuzz(NAME name SOURCES ... [LIBS ...] [MAX_LEN bytes])
# A fuzz target: a file that defines LLVMFuzzerTestOneInput, with its corpus in corpus/NAME beside
# it (seeds and the inputs of past findings). The native build links it with a replay main and
# runs the corpus as the test fuzz_NAME under the sanitizers; the fuzz build (QX_FUZZ, clang) links
# libFuzzer instead, and `./dev fuzz` runs it.
function(qx_fuzz)
  cmake_parse_arguments(A "" "NAME;MAX_LEN" "SOURCES;LIBS" ${ARGN})
  if(NOT QX_WORDS STREQUAL "native")
    return()
  endif()
  if(NOT A_MAX_LEN)
    set(A_MAX_LEN 4096)
  endif()
  set(target fuzz_${A_NAME})
  set(corpus "${CMAKE_CURRENT_SOURCE_DIR}/corpus/${A_NAME}")
  if(QX_FUZZ)
    add_executable(${target} ${A_SOURCES})
    qx_flags(${target})
    target_link_options(${target} PRIVATE -fsanitize=fuzzer)
    if(NOT TARGET qx_fuzz_targets)
      add_custom_target(qx_fuzz_targets)
    endif()
    add_dependencies(qx_fuzz_targets ${target})
  else()
    add_executable(${target} ${A_SOURCES} "${PROJECT_SOURCE_DIR}/tests/fuzz/support/Replay.cpp")
    qx_flags(${target})
    add_test(NAME ${target} COMMAND ${target} "${corpus}")
    set_tests_properties(${target} PROPERTIES TIMEOUT 120 LABELS fuzz)
  endif()
  target_link_libraries(${target} PRIVATE ${A_LIBS})
  target_include_directories(${target} PRIVATE "${PROJECT_SOURCE_DIR}/tests/fuzz/support")
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/fuzz")
  # One line for ./dev fuzz: the name, the program, its corpus and the longest input it takes.
  file(GENERATE OUTPUT "${CMAKE_BINARY_DIR}/fuzz/${A_NAME}.run"
       CONTENT "${A_NAME} $<TARGET_FILE:${target}> ${corpus} ${A_MAX_LEN}\n")
endfunction()

# qx_bench(NAME target [NATIVE] [WORDS 32 64] SOURCES ... [LIBS ...])
# A program that prints its figures beside their references; ./dev bench runs every one.
function(qx_bench)
  cmake_parse_arguments(A "NATIVE" "NAME" "WORDS;SOURCES;LIBS;ARGS" ${ARGN})
  if(NOT A_WORDS)
    set(A_WORDS 32)
  endif()
  _qx_wanted(wanted "${A_WORDS}" ${A_NATIVE})
  if(NOT wanted)
    return()
  endif()
  add_executable(${A_NAME} ${A_SOURCES})
  qx_flags(${A_NAME})
  _qx_pch(${A_NAME} FALSE)
  target_link_libraries(${A_NAME} PRIVATE ${A_LIBS})
  set_target_properties(${A_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/bench")
  # One line for ./dev bench: the word size, the program and its arguments.
  file(GENERATE OUTPUT "${CMAKE_BINARY_DIR}/bench/${A_NAME}.run"
       CONTENT "${QX_WORDS} $<TARGET_FILE:${A_NAME}> ${A_ARGS}\n")
endfunction()

# Adds every folder below this one that has a CMakeLists.txt, looking through folders that have
# none, so that a new folder needs no edit elsewhere.
function(_qx_find_subdirectories out dir)
  file(GLOB children LIST_DIRECTORIES true "${dir}/*")
  list(SORT children)
  set(found)
  foreach(child IN LISTS children)
    if(NOT IS_DIRECTORY "${child}")
      continue()
    endif()
    if(EXISTS "${child}/CMakeLists.txt")
      list(APPEND found "${child}")
    else()
      _qx_find_subdirectories(deeper "${child}")
      list(APPEND found ${deeper})
    endif()
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

macro(qx_add_subdirectories)
  _qx_find_subdirectories(_qx_children "${CMAKE_CURRENT_SOURCE_DIR}")
  foreach(_qx_child IN LISTS _qx_children)
    add_subdirectory("${_qx_child}")
  endforeach()
endmacro()
