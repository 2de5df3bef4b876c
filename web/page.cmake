# Run with -P: puts the studio page together as one HTML file, OUTPUT, from
# the page's parts in SOURCE, its scripts SCRIPTS (paths separated by |)
# and the binding BINDING (JavaScript with the WebAssembly inside): the
# style sheet and the scripts, in one scope, go into the page, the binding
# and worker.js into a script element that the page starts its workers
# from.
file(READ ${SOURCE}/studio.html page)
file(READ ${SOURCE}/studio.css style)
string(REPLACE "|" ";" scripts "${SCRIPTS}")
set(script "\"use strict\";\n(() => {\n")
foreach(part ${scripts})
  file(READ ${part} text)
  string(APPEND script "${text}\n")
endforeach()
string(APPEND script "})();\n")
file(READ ${SOURCE}/worker.js worker)
file(READ ${BINDING} binding)
set(worker "${binding}\n${worker}")
foreach(part style script worker)
  # Raw text in an HTML element ends at "</"; none of the parts may hold it
  # with a tag name after it, nor "<!--", which changes how the rest is read.
  string(REGEX MATCH "</(script|style)|<!--" found "${${part}}")
  if(found)
    message(FATAL_ERROR "the studio page's ${part} holds \"${found}\", which would end its element")
  endif()
endforeach()
string(REPLACE "/*@STYLE@*/" "${style}" page "${page}")
string(REPLACE "//@WORKER@" "${worker}" page "${page}")
string(REPLACE "//@SCRIPT@" "${script}" page "${page}")
file(WRITE ${OUTPUT}.tmp "${page}")
file(RENAME ${OUTPUT}.tmp ${OUTPUT})
