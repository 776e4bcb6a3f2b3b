# Fails when a source or header of a Qt-free folder includes a Qt header: the engine, the
# container readers and the platform layer are used by quillet-cli's commands that load no
# Qt. Called as
#   cmake -DROOT=<source tree> "-DFOLDERS=platform;exif;containers" -P CheckNoQt.cmake
set(found "")
foreach(folder ${FOLDERS})
  if(NOT IS_DIRECTORY ${ROOT}/${folder})
    message(FATAL_ERROR "no folder ${folder} in ${ROOT}")
  endif()
  file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${ROOT}
       ${ROOT}/${folder}/*.cpp ${ROOT}/${folder}/*.h)
  foreach(file ${files})
    file(STRINGS ${ROOT}/${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"](Qt[A-Za-z]*/)?Q")
    foreach(line ${lines})
      string(APPEND found "${file}: ${line}\n")
    endforeach()
  endforeach()
endforeach()
if(found)
  message(FATAL_ERROR "Qt headers in folders that must not use Qt:\n${found}")
endif()
