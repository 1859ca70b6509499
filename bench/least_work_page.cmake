# Writes the least-work page with the web's shader copies in it, so that it compiles the very
# texts the program compiles, with the program's names of its pictures, and with the scene's tables
# as the program's library prints them (TABLES_PROGRAM, run with NODE). Run as: cmake -DPAGE=...
# -DVERTEX=... -DFRAGMENT=... -DPICTURE_1=... -DPICTURE_2=... -DNODE=... -DTABLES_PROGRAM=...
# -DOUTPUT=... -P this file.
file(READ ${PAGE} page)
file(READ ${VERTEX} VERTEX_SHADER)
file(READ ${FRAGMENT} FRAGMENT_SHADER)
execute_process(COMMAND ${NODE} ${TABLES_PROGRAM} OUTPUT_VARIABLE SCENE_TABLES
                COMMAND_ERROR_IS_FATAL ANY)
string(STRIP "${SCENE_TABLES}" SCENE_TABLES)
foreach(place VERTEX_SHADER FRAGMENT_SHADER PICTURE_1 PICTURE_2 SCENE_TABLES)
  string(FIND "${page}" "@${place}@" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${PAGE} has no place for ${place}")
  endif()
  string(REPLACE "@${place}@" "${${place}}" page "${page}")
endforeach()
file(WRITE ${OUTPUT} "${page}")
