# Run by CPack on the web page's files before it zips them. Debian 12's Emscripten names the data
# in the page's script with a random UUID, which only its optional cache in the browser's storage
# compares; this names it as later releases (Debian 13's) do, by the data's SHA-256, so that two
# builds of the same sources write the same script. Where the data is inside the script itself,
# the script's own bytes, its UUID left out, name it. A script named so already stays as it is.
file(GLOB_RECURSE scripts ${CPACK_TEMPORARY_DIRECTORY}/*.js)
file(GLOB_RECURSE data ${CPACK_TEMPORARY_DIRECTORY}/*.data)
set(uuid "[0-9a-f]+-[0-9a-f]+-[0-9a-f]+-[0-9a-f]+-[0-9a-f]+")
foreach(script IN LISTS scripts)
  file(READ ${script} text)
  if(data)
    file(SHA256 ${data} data_hash)
  else()
    string(REGEX REPLACE "(uuid:\")${uuid}\"" "\\1\"" unnamed "${text}")
    string(SHA256 data_hash "${unnamed}")
  endif()
  string(REGEX REPLACE "(uuid:\")${uuid}\"" "\\1sha256-${data_hash}\"" named "${text}")
  if(NOT named STREQUAL text)
    file(WRITE ${script} "${named}")
  endif()
endforeach()
