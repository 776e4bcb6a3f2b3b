# Helpers shared by the subdirectories: test suites and fuzz targets.

set(QUILLET_SOURCE_ROOT ${CMAKE_CURRENT_LIST_DIR}/..)
get_filename_component(QUILLET_SOURCE_ROOT ${QUILLET_SOURCE_ROOT} ABSOLUTE)
# Real photos for the corpus tests; the suites skip when the folder is missing.
set(QUILLET_CORPUS_DIR "${QUILLET_SOURCE_ROOT}/../shared/corpus" CACHE PATH "Folder of real sample pictures")

set(QUILLET_SANITIZER_ENV
  "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:halt_on_error=1"
  "LSAN_OPTIONS=suppressions=${QUILLET_SOURCE_ROOT}/tests/lsan.supp:print_suppressions=0"
  "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1"
  "QT_QPA_PLATFORM=offscreen"
  "QUILLET_CORPUS_DIR=${QUILLET_CORPUS_DIR}")

# quillet_add_test(NAME name SOURCES ... LIBS ... LABELS ... [TIMEOUT s])
function(quillet_add_test)
  cmake_parse_arguments(T "" "NAME;TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(${T_NAME} PRIVATE ${QUILLET_SOURCE_ROOT}/tests)
  target_compile_definitions(${T_NAME} PRIVATE
    QUILLET_CORPUS_DIR="${QUILLET_CORPUS_DIR}"
    QUILLET_SOURCE_DIR="${QUILLET_SOURCE_ROOT}")
  # gtest_discover_tests flattens a list-valued ENVIRONMENT property (only its first
  # variable would arrive), so `env` sets the variables for discovery and every test.
  set_target_properties(${T_NAME} PROPERTIES CROSSCOMPILING_EMULATOR "env;${QUILLET_SANITIZER_ENV}")
  gtest_discover_tests(${T_NAME}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES LABELS "${T_LABELS}" TIMEOUT ${T_TIMEOUT})
endfunction()

# quillet_add_fuzzer(NAME name SOURCE file LIBS ...)
# With QUILLET_FUZZ the target is a libFuzzer binary; otherwise it is a replay program
# that runs the saved inputs of fuzz/corpus/<name> and tests/regress/<name> under CTest.
function(quillet_add_fuzzer)
  cmake_parse_arguments(F "" "NAME;SOURCE" "LIBS" ${ARGN})
  set(target fuzz_${F_NAME})
  if(QUILLET_FUZZ)
    add_executable(${target} ${F_SOURCE})
    target_link_options(${target} PRIVATE -fsanitize=fuzzer)
  else()
    add_executable(${target} ${F_SOURCE} ${QUILLET_SOURCE_ROOT}/fuzz/ReplayMain.cpp)
  endif()
  target_link_libraries(${target} PRIVATE ${F_LIBS})
  target_include_directories(${target} PRIVATE ${QUILLET_SOURCE_ROOT}/fuzz)
  if(NOT QUILLET_FUZZ AND QUILLET_TESTS)
    add_test(NAME replay_${F_NAME}
             COMMAND ${target} ${QUILLET_SOURCE_ROOT}/fuzz/corpus/${F_NAME}
                               ${QUILLET_SOURCE_ROOT}/tests/regress/${F_NAME})
    set_tests_properties(replay_${F_NAME} PROPERTIES LABELS "unit;fuzz" TIMEOUT 300
                         ENVIRONMENT "${QUILLET_SANITIZER_ENV}")
  endif()
endfunction()

# quillet_add_test_folder(LIBS ...): one test program per *Test.cpp file of the current
# folder. The file name gives the label: *InteropTest.cpp "interop", *CorpusTest.cpp
# "corpus", *AppTest.cpp "app", *FaultsTest.cpp "faults", every other *Test.cpp "unit".
# Shared helpers of the folder (*.cpp files not ending in Test.cpp) are compiled into every program.
# DEFINITIONS are compile definitions given to every program of the folder.
function(quillet_add_test_folder)
  cmake_parse_arguments(T "" "PREFIX" "LIBS;DEFINITIONS" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*Test.cpp)
  file(GLOB helpers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(REMOVE_ITEM helpers ${tests})
  foreach(test ${tests})
    get_filename_component(name ${test} NAME_WE)
    # Corpus tests run every real file of the corpus folder through external tools.
    set(timeout 120)
    if(name MATCHES "InteropTest$")
      set(label interop)
    elseif(name MATCHES "CorpusTest$")
      set(label corpus)
      set(timeout 900)
    elseif(name MATCHES "AppTest$")
      set(label app)
    elseif(name MATCHES "FaultsTest$")
      # A kill at every system call of a save is some hundred runs of the command.
      set(label faults)
      set(timeout 900)
    else()
      set(label unit)
    endif()
    quillet_add_test(NAME ${T_PREFIX}_${name} SOURCES ${test} ${helpers} LIBS ${T_LIBS} LABELS ${label}
                     TIMEOUT ${timeout})
    if(T_DEFINITIONS)
      target_compile_definitions(${T_PREFIX}_${name} PRIVATE ${T_DEFINITIONS})
    endif()
  endforeach()
endfunction()
