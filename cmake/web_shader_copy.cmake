# Writes the web's copy of one desktop shader: WebGL 2 takes GLSL ES 3.00, so the version line
# changes and a fragment stage gets the default float precision that ES requires of it. Nothing
# else changes. Run as: cmake -DSOURCE=... -DOUTPUT=... -DSTAGE=vertex|fragment -P this file.
file(READ ${SOURCE} text)
set(desktop_version "#version 330 core\n")
string(FIND "${text}" "${desktop_version}" at)
if(NOT at EQUAL 0)
  message(FATAL_ERROR "${SOURCE} does not begin with the line '#version 330 core'")
endif()
string(LENGTH "${desktop_version}" skip)
string(SUBSTRING "${text}" ${skip} -1 body)
set(web_header "#version 300 es\n")
if(STAGE STREQUAL "fragment")
  string(APPEND web_header "precision highp float;\n")
endif()
file(WRITE ${OUTPUT} "${web_header}${body}")
