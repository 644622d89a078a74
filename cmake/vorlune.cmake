# Helpers shared by the CMake files of the tree.

# Sources of the given top-level folders (no recursion).
function(vorlune_sources out)
  set(result)
  foreach(dir ${ARGN})
    file(GLOB found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
    list(APPEND result ${found})
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# Splits the sources of the given folders into those that include the
# platform layer and those that do not.
function(vorlune_split_sources pure_out os_out)
  vorlune_sources(all ${ARGN})
  set(pure)
  set(os)
  foreach(src ${all})
    file(STRINGS ${src} hits REGEX "#include[ ]+\"platform/")
    if(hits)
      list(APPEND os ${src})
    else()
      list(APPEND pure ${src})
    endif()
  endforeach()
  set(${pure_out} ${pure} PARENT_SCOPE)
  set(${os_out} ${os} PARENT_SCOPE)
endfunction()

function(vorlune_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter)
endfunction()

if(VORLUNE_WINDOWS)
  # Small, self-contained runtime: optimised for size, unused sections
  # dropped, everything static.
  set(CMAKE_C_FLAGS_RELEASE "-Os -DNDEBUG" CACHE STRING "" FORCE)
  set(CMAKE_CXX_FLAGS_RELEASE "-Os -DNDEBUG" CACHE STRING "" FORCE)
  add_compile_options(-Os -ffunction-sections -fdata-sections)
  add_link_options(-static -static-libgcc -static-libstdc++ -Wl,--gc-sections)
  # The runtime's objects also carry code for link-time optimisation, which
  # only the stub's link asks for (-flto there); every other program links
  # their ordinary code.
  add_link_options(-fno-lto)
  # Except for the loops every byte of the product goes through: at -Os the
  # decoder's bit reads stay out-of-line calls and unpacking takes a large
  # share of an installation's time.
  set_source_files_properties(${CMAKE_SOURCE_DIR}/archive/unpack.cpp ${CMAKE_SOURCE_DIR}/archive/checksum.cpp
                              PROPERTIES COMPILE_OPTIONS "-O2")
endif()

# OFF gives a stub whose link map lists the installer's code per object
# (bench/stub_size_report.py), at the cost of some 50 KB.
option(VORLUNE_STUB_LTO "Link the stub with link-time optimisation" ON)

# Code generation of the installer, at compile and link time (link-time
# optimisation decides most of the inlining). Both measured on the stub:
# Windows guarantees threads and callbacks a stack aligned to 4 bytes only,
# and the code uses no SSE, so keeping 16 bytes just costs the adjustments
# (1 KB); functions called from one place stay out of line (5 KB smaller:
# inlined into the large sequence functions they cost more than the call);
# -Oz after the general -Os (2 KB smaller: shorter instruction choices; the
# loops that set an installation's pace, unpack and checksum, keep -O2).
set(VORLUNE_STUB_CODE_FLAGS -mpreferred-stack-boundary=2 -fno-inline-functions-called-once -Oz)

# The installer's own code never throws (results are truth values and error
# numbers; running out of memory is reported by the allocation handler), so
# the Windows runtime is built without exception tables, which would
# otherwise be a quarter of the executable. Tests keep exceptions.
# The runtime's own code runs on one thread (a crash report may run on a
# foreign thread, but ends the process), so function-local statics need no
# locks: the locking code would bring the library's exception machinery back.
function(vorlune_runtime_flags target)
  if(VORLUNE_WINDOWS)
    target_compile_options(${target} PRIVATE -fno-exceptions -fno-asynchronous-unwind-tables -fno-rtti
                                             -fno-threadsafe-statics)
    target_compile_options(${target} PRIVATE ${VORLUNE_STUB_CODE_FLAGS})
    # Link-time optimisation for the stub (see driver/stub): the objects carry
    # both the intermediate code and ordinary code, so that the Windows-side
    # tests and tools, which link the same libraries, link them as before.
    if(VORLUNE_STUB_LTO)
      target_compile_options(${target} PRIVATE -flto -ffat-lto-objects)
    endif()
  endif()
endfunction()
