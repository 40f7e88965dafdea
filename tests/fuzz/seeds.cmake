# Seed corpora for the fuzz targets:
#   OUTPUT/song: every built song, the same with only its first rows (still a song, small enough
#                to mutate quickly), and copies cut after a few bytes;
#   OUTPUT/midi: every MIDI file the build made, and copies cut after a few bytes.
#   cmake -DSONGS=<assets>/songs -DMUSIC=<build>/music -DOUTPUT=<build>/seeds -P seeds.cmake
set(song_cuts 64 512 4096)
set(midi_cuts 14 22 64 256 1024)
set(song_rows 1 4)

function(write_cuts source dir stem ext cuts)
  file(SIZE ${source} size)
  foreach(n ${cuts})
    if(n LESS size)
      execute_process(COMMAND head -c ${n} ${source} OUTPUT_FILE ${dir}/${stem}-first${n}${ext}
                      RESULT_VARIABLE rc)
      if(NOT rc EQUAL 0)
        message(FATAL_ERROR "cannot cut ${source}")
      endif()
    endif()
  endforeach()
endfunction()

file(REMOVE_RECURSE ${OUTPUT}/song ${OUTPUT}/midi)
file(MAKE_DIRECTORY ${OUTPUT}/song ${OUTPUT}/midi)

file(GLOB songs ${SONGS}/*.json)
list(FILTER songs EXCLUDE REGEX "/catalogue\\.json$")
file(GLOB midis ${MUSIC}/*.mid)
if(NOT songs OR NOT midis)
  message(FATAL_ERROR "no songs in ${SONGS} or no MIDI files in ${MUSIC}: build the songs first")
endif()

foreach(song ${songs})
  get_filename_component(stem ${song} NAME_WE)
  file(COPY ${song} DESTINATION ${OUTPUT}/song)
  write_cuts(${song} ${OUTPUT}/song ${stem} .json "${song_cuts}")
  file(READ ${song} text)
  string(JSON rows LENGTH "${text}" titledata)
  foreach(keep ${song_rows})
    if(keep LESS rows)
      set(short "${text}")
      string(JSON short SET "${short}" titledata "[]")
      math(EXPR last "${keep} - 1")
      foreach(i RANGE ${last})
        string(JSON row GET "${text}" titledata ${i})
        string(JSON short SET "${short}" titledata ${i} "${row}")
      endforeach()
      file(WRITE ${OUTPUT}/song/${stem}-rows${keep}.json "${short}")
    endif()
  endforeach()
endforeach()

foreach(midi ${midis})
  get_filename_component(stem ${midi} NAME_WE)
  file(COPY ${midi} DESTINATION ${OUTPUT}/midi)
  write_cuts(${midi} ${OUTPUT}/midi ${stem} .mid "${midi_cuts}")
endforeach()
