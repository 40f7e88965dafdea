# Runs abc2midi on one song source and fails on any warning or error it prints (a bar of the
# wrong length, an unknown decoration), so a slip in a source stops the build instead of
# turning into a song that is off by a beat.
#   cmake -DABC2MIDI=... -DINPUT=song.abc -DOUTPUT=song.mid -P abc2midi.cmake
execute_process(COMMAND ${ABC2MIDI} ${INPUT} -o ${OUTPUT}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
string(REGEX MATCHALL "(Warning|Error)[^\n]*" problems "${out}\n${err}")
if(NOT rc EQUAL 0 OR problems)
  file(REMOVE ${OUTPUT})
  string(REPLACE ";" "\n" problems "${problems}")
  message(FATAL_ERROR "abc2midi: ${INPUT}:\n${problems}")
endif()
