# Run with -P: one case of the suite (see CMakeLists.txt). Copies the case's
# files from SOURCE into its build folder WORK (beside the programs made
# there), builds case.car with TARVOLIN and checks it with CHECK, and puts
# what they print, with their exit statuses, into one text. MODE=compare
# fails when that text differs from SOURCE/expected.txt; MODE=update writes
# it there.
file(GLOB files ${SOURCE}/*)
foreach(f ${files})
  get_filename_component(name ${f} NAME)
  if(NOT name MATCHES "\\.s$" AND NOT name STREQUAL "expected.txt" AND NOT name STREQUAL "options.txt")
    file(COPY ${f} DESTINATION ${WORK})
  endif()
endforeach()
file(REMOVE ${WORK}/case.car)

# A case's options.txt holds options to put before the arguments.
set(arguments)
if(EXISTS ${SOURCE}/options.txt)
  file(STRINGS ${SOURCE}/options.txt options)
  string(REPLACE " " ";" options "${options}")
  list(APPEND arguments ${options})
endif()
list(APPEND arguments menu.txt)
if(EXISTS ${SOURCE}/logo.raw)
  list(APPEND arguments logo.raw)
endif()
list(APPEND arguments case.car)
execute_process(COMMAND ${TARVOLIN} ${arguments} WORKING_DIRECTORY ${WORK}
  OUTPUT_VARIABLE built RESULT_VARIABLE buildStatus)
# The banner names the day the program was built: it is left out.
string(REGEX REPLACE "^Tarvolin - ver: [^\n]*\n" "" built "${built}")
string(REPLACE ";" " " shown "${arguments}")
set(text "$ tarvolin ${shown}\n${built}exit status ${buildStatus}\n")
if(EXISTS ${WORK}/case.car)
  execute_process(COMMAND ${CHECK} case.car WORKING_DIRECTORY ${WORK}
    OUTPUT_VARIABLE checked ERROR_VARIABLE checkErrors RESULT_VARIABLE checkStatus)
  string(APPEND text "\n$ tarvolin-check case.car\n${checked}${checkErrors}exit status ${checkStatus}\n")
endif()

get_filename_component(case ${SOURCE} NAME)
if(MODE STREQUAL "update")
  file(WRITE ${SOURCE}/expected.txt "${text}")
  message(STATUS "case ${case}: expected.txt written")
  return()
endif()
if(NOT EXISTS ${SOURCE}/expected.txt)
  message(FATAL_ERROR "case ${case} has no expected.txt: write it with the target update_cases")
endif()
file(READ ${SOURCE}/expected.txt expected)
if(NOT text STREQUAL expected)
  file(WRITE ${WORK}/actual.txt "${text}")
  execute_process(COMMAND diff -u ${SOURCE}/expected.txt ${WORK}/actual.txt OUTPUT_VARIABLE difference)
  message(FATAL_ERROR "case ${case}: the output differs from expected.txt "
                      "(now in ${WORK}/actual.txt):\n${difference}")
endif()
