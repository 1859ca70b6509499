# Writes the web zip's page from the served one: its program carries its WebAssembly and its data
# inside its script, so the hints that fetch them from the start go. Run as:
# cmake -DPAGE=... -DOUTPUT=... -P this file.
file(READ ${PAGE} page)
set(hints "<!-- Fetched from the start[^>]*-->\n(<link rel=\"preload\"[^>]*>\n)+")
string(REGEX MATCH "${hints}" found "${page}")
if(NOT found)
  message(FATAL_ERROR "${PAGE} has no preload hints under their comment")
endif()
string(REGEX REPLACE "${hints}" "" page "${page}")
file(WRITE ${OUTPUT} "${page}")
