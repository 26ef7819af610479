# Removes files from DIR whose names are not in the list file NAMES.
file(READ ${NAMES} keep)
file(GLOB present RELATIVE ${DIR} ${DIR}/*)
foreach(f ${present})
  if(NOT f IN_LIST keep)
    message(STATUS "Removing stale ${DIR}/${f}")
    file(REMOVE_RECURSE ${DIR}/${f})
  endif()
endforeach()
