# Fails when a C++ source or header of the tree differs from what the repo's .clang-format
# makes of it. Build folders are skipped. Called as
#   cmake -DROOT=<source tree> -DCLANG_FORMAT=<program> -P CheckFormat.cmake
if(NOT CLANG_FORMAT)
  message(FATAL_ERROR "clang-format 14 was not found; scripts/install-deps.sh installs it")
endif()
file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${ROOT} ${ROOT}/*.cpp ${ROOT}/*.h)
list(FILTER files EXCLUDE REGEX "^(build[^/]*|\\.git)/")
execute_process(COMMAND ${CLANG_FORMAT} --dry-run --Werror ${files}
                WORKING_DIRECTORY ${ROOT} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "files above differ from .clang-format; "
                      "clang-format -i FILE... puts them right")
endif()
