# Fails, naming file and line, when the engine reaches up into the game or the app, or when a file outside
# the tween module reads the tween pool's private slot layout. Run by ctest: cmake -DROOT=<repo> -P this.
set(faults "")
file(GLOB_RECURSE engine_files RELATIVE ${ROOT} ${ROOT}/engine/*.h ${ROOT}/engine/*.cpp)
foreach(f ${engine_files})
  file(STRINGS ${ROOT}/${f} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<](game|app)/")
  foreach(line ${lines})
    string(APPEND faults "\n  ${f}: ${line}")
  endforeach()
endforeach()

file(GLOB_RECURSE all_files RELATIVE ${ROOT} ${ROOT}/engine/*.h ${ROOT}/engine/*.cpp ${ROOT}/game/*.h
     ${ROOT}/game/*.cpp ${ROOT}/app/*.h ${ROOT}/app/*.cpp ${ROOT}/tests/*.h ${ROOT}/tests/*.cpp ${ROOT}/bench/*.h
     ${ROOT}/bench/*.cpp)
foreach(f ${all_files})
  if(f MATCHES "^engine/tween/")
    continue()
  endif()
  file(STRINGS ${ROOT}/${f} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"engine/tween/TweenRecord.h\"")
  foreach(line ${lines})
    string(APPEND faults "\n  ${f}: ${line} (the tween pool's layout is the tween module's own)")
  endforeach()
endforeach()

if(faults)
  message(FATAL_ERROR "includes that cross the floors:${faults}")
endif()
list(LENGTH engine_files n)
message(STATUS "${n} engine files include nothing of the game or the app")
