# Copies the files of FROM into TO that TO lacks; a file the program or the
# user has changed there is never replaced.
file(GLOB_RECURSE files RELATIVE ${FROM} ${FROM}/*)
foreach(f ${files})
  if(NOT EXISTS ${TO}/${f})
    get_filename_component(dir ${TO}/${f} DIRECTORY)
    file(MAKE_DIRECTORY ${dir})
    file(COPY_FILE ${FROM}/${f} ${TO}/${f})
  endif()
endforeach()
