# Fails when a source file includes a header of a folder it must not know.
# From the ground up:
#   io, storage, linalg, vtk  the ground floor: no run state, model, elements or analyses
#   run                       the run state (the job and the state the analyses hand on)
#   model                     nodal input and the nodal printout shared by the analyses
#   elements                  the element types: nothing of the analyses
#   static, eigen, dynamics   the analyses: none includes another, nor the driver
#   driver                    the run driver on top
# A folder of src/ missing from this table fails the check too, so that every
# new folder is given its place.
set(ground "run|driver|model|elements|static|eigen|dynamics")
set(forbid_io "${ground}")
set(forbid_storage "${ground}")
set(forbid_linalg "${ground}")
set(forbid_vtk "${ground}")
set(forbid_run "driver|model|elements|static|eigen|dynamics")
set(forbid_model "driver|elements|static|eigen|dynamics")
set(forbid_elements "driver|static|eigen|dynamics")
set(forbid_static "driver|eigen|dynamics")
set(forbid_eigen "driver|static|dynamics")
set(forbid_dynamics "driver|static|eigen")
set(forbid_driver "")
set(bad "")
file(GLOB folders LIST_DIRECTORIES true RELATIVE ${SRC} ${SRC}/*)
foreach(folder ${folders})
  if(NOT IS_DIRECTORY ${SRC}/${folder})
    continue()
  endif()
  if(NOT DEFINED forbid_${folder})
    list(APPEND bad "src/${folder}: not in the layer table of cmake/check_layers.cmake")
    continue()
  endif()
  if(forbid_${folder} STREQUAL "")
    continue()
  endif()
  file(GLOB files ${SRC}/${folder}/*.h ${SRC}/${folder}/*.cpp ${SRC}/${folder}/*.inc)
  foreach(f ${files})
    file(STRINGS ${f} lines REGEX "^#include \"(${forbid_${folder}})/")
    foreach(l ${lines})
      list(APPEND bad "${f}: ${l}")
    endforeach()
  endforeach()
endforeach()
if(bad)
  list(JOIN bad "\n" text)
  message(FATAL_ERROR "layering broken:\n${text}")
endif()
message(STATUS "layers respected")
