# Run with -P: checks the cartridge CAR with the program CHECK, writes its
# menu screen to PNG and the report to REPORT, and fails the build, showing
# the report, when the check finds a problem.
execute_process(
  COMMAND ${CHECK} --png ${PNG} ${CAR}
  OUTPUT_FILE ${REPORT}
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  file(READ ${REPORT} report)
  message(FATAL_ERROR "tarvolin-check found problems in ${CAR} (exit ${status}):\n${report}")
endif()
