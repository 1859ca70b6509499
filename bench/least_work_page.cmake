# Writes the least-work page with the web's shader copies in it, so that it compiles the very
# texts the program compiles. Run as: cmake -DPAGE=... -DVERTEX=... -DFRAGMENT=... -DOUTPUT=...
# -P this file.
file(READ ${PAGE} page)
file(READ ${VERTEX} vertex)
file(READ ${FRAGMENT} fragment)
foreach(stage VERTEX FRAGMENT)
  string(FIND "${page}" "@${stage}_SHADER@" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${PAGE} has no place for the ${stage} shader")
  endif()
endforeach()
string(REPLACE "@VERTEX_SHADER@" "${vertex}" page "${page}")
string(REPLACE "@FRAGMENT_SHADER@" "${fragment}" page "${page}")
file(WRITE ${OUTPUT} "${page}")
