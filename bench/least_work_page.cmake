# Writes the least-work page with the web's shader copies in it, so that it compiles the very
# texts the program compiles, and with the program's names of its pictures. Run as: cmake -DPAGE=...
# -DVERTEX=... -DFRAGMENT=... -DPICTURE_1=... -DPICTURE_2=... -DOUTPUT=... -P this file.
file(READ ${PAGE} page)
file(READ ${VERTEX} VERTEX_SHADER)
file(READ ${FRAGMENT} FRAGMENT_SHADER)
foreach(place VERTEX_SHADER FRAGMENT_SHADER PICTURE_1 PICTURE_2)
  string(FIND "${page}" "@${place}@" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${PAGE} has no place for ${place}")
  endif()
  string(REPLACE "@${place}@" "${${place}}" page "${page}")
endforeach()
file(WRITE ${OUTPUT} "${page}")
