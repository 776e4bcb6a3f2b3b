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

# What every test program and test support library shares: GoogleTest, the tests' own
# headers and where the sources and the corpus are.
function(quillet_link_test_common target)
  target_link_libraries(${target} PUBLIC GTest::gtest GTest::gmock)
  target_include_directories(${target} PUBLIC ${QUILLET_SOURCE_ROOT}/tests)
  target_compile_definitions(${target} PUBLIC
    QUILLET_CORPUS_DIR="${QUILLET_CORPUS_DIR}"
    QUILLET_SOURCE_DIR="${QUILLET_SOURCE_ROOT}")
endfunction()

# quillet_add_test(NAME name SOURCES ... LIBS ... LABELS ... [TIMEOUT s])
# LIBS that hold a main() replace GoogleTest's own.
function(quillet_add_test)
  cmake_parse_arguments(T "" "NAME;TIMEOUT;MAIN" "SOURCES;LIBS;LABELS" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  if(NOT T_MAIN)
    set(T_MAIN GTest::gtest_main)
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_MAIN} ${T_LIBS})
  quillet_link_test_common(${T_NAME})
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

# quillet_add_test_folder(PREFIX p LIBS ... [DEFINITIONS ...]): one test program per
# *Test.cpp file of the current folder. The file name gives the label: *InteropTest.cpp
# "interop", *CorpusTest.cpp "corpus", *AppTest.cpp "app", *FaultsTest.cpp "faults", every
# other *Test.cpp "unit"; one that runs exiftool or exiv2 carries "interop" too. A
# *TestMain.cpp file is the main() of every program of the folder (built once as
# p_test_main); the folder's other *.cpp files are its shared helpers, built
# once as the library p_test_support that every program links and other folders may link.
# DEFINITIONS are compile definitions given to every program of the folder.
function(quillet_add_test_folder)
  cmake_parse_arguments(T "" "PREFIX" "LIBS;DEFINITIONS" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*Test.cpp)
  file(GLOB mains CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*TestMain.cpp)
  file(GLOB helpers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(REMOVE_ITEM helpers ${tests} ${mains})
  set(libs ${T_LIBS})
  if(helpers)
    add_library(${T_PREFIX}_test_support STATIC ${helpers})
    target_link_libraries(${T_PREFIX}_test_support PUBLIC ${T_LIBS})
    quillet_link_test_common(${T_PREFIX}_test_support)
    list(PREPEND libs ${T_PREFIX}_test_support)
  endif()
  set(main "")
  if(mains)
    # An object library, so that the linker cannot fall back to GoogleTest's main().
    add_library(${T_PREFIX}_test_main OBJECT ${mains})
    target_link_libraries(${T_PREFIX}_test_main PUBLIC ${T_LIBS})
    quillet_link_test_common(${T_PREFIX}_test_main)
    set(main ${T_PREFIX}_test_main)
  endif()
  foreach(test ${tests})
    get_filename_component(name ${test} NAME_WE)
    # Corpus tests run every real file of the corpus folder through external tools.
    set(timeout 120)
    if(name MATCHES "InteropTest$")
      # They start exiftool and ImageMagick hundreds of times: slow on a shared machine.
      set(label interop)
      set(timeout 300)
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
    # A test that asks exiftool or exiv2 for the truth needs them, whatever its file name.
    file(READ ${test} body)
    if(NOT label STREQUAL interop AND body MATCHES "([Ee]xiftool|exiv2)[A-Za-z]*[ \"(]")
      list(APPEND label interop)
    endif()
    quillet_add_test(NAME ${T_PREFIX}_${name} SOURCES ${test} LIBS ${libs} MAIN ${main}
                     LABELS ${label} TIMEOUT ${timeout})
    if(T_DEFINITIONS)
      target_compile_definitions(${T_PREFIX}_${name} PRIVATE ${T_DEFINITIONS})
    endif()
  endforeach()
endfunction()
