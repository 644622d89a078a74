# Post-build check of the installer executable's size (cmake -P):
#   cmake -DSTUB=<path> -DLIMIT=<bytes> -P check_stub_size.cmake
# Every product ships the stub and every uninstaller is a copy of it, so a
# stub that outgrows its budget fails the build instead of slipping through.
file(SIZE "${STUB}" size)
if(size GREATER LIMIT)
  math(EXPR over "${size} - ${LIMIT}")
  # Moved aside, so that the next build links it again (and fails again)
  # instead of taking it as up to date; the report tool can still read it.
  if(REMOVE_OVERSIZE)
    file(RENAME "${STUB}" "${STUB}.over-budget")
  endif()
  message(FATAL_ERROR "vorlune-stub.exe is ${size} bytes, ${over} over its budget of ${LIMIT}; "
                      "bench/stub_size_report.py shows where the bytes are")
endif()
math(EXPR left "${LIMIT} - ${size}")
message(STATUS "vorlune-stub.exe: ${size} bytes, ${left} below the budget of ${LIMIT}")
