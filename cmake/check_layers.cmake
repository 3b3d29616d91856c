# Fails when a source file of a lower layer includes a header of a layer above
# it: io, storage, linalg and the viewer file writer (vtk) know nothing of the run state (src/driver) or of
# the model, element and analysis folders.
set(upper "driver|model|elements|static|eigen|dynamics")
set(bad "")
foreach(folder io storage linalg vtk)
  file(GLOB files ${SRC}/${folder}/*.h ${SRC}/${folder}/*.cpp)
  foreach(f ${files})
    file(STRINGS ${f} lines REGEX "^#include \"(${upper})/")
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
