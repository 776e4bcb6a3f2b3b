# Runs the leak canary and passes only when LeakSanitizer reports its 400 bytes from the
# timer slot and the program fails for it. Called as
#   cmake -DCANARY=<program> -P ExpectLeak.cmake
execute_process(COMMAND ${CANARY} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
string(APPEND out "${err}")
if(result EQUAL 0)
  message(FATAL_ERROR "the canary's leak went unreported (exit code 0):\n${out}")
endif()
if(NOT out MATCHES "Direct leak of 400 byte\\(s\\) in 1 object\\(s\\) allocated from:[^\n]*\n[^\n]*\n[^\n]*LeakFromTimerSlot")
  message(FATAL_ERROR "no report of the canary's leak from LeakFromTimerSlot:\n${out}")
endif()
message(STATUS "the canary's leak was reported (exit code ${result})")
