# Included by the install step (cmake --install, and CPack when it stages the
# Debian package). A server has the installed modules loaded: writing into
# the loaded file in place changes the code under the running server, which
# dies of it (SIGSEGV or SIGBUS). So each module is written to a new file
# beside the old one and renamed over it: the server keeps the old file's
# pages until it loads the module again.

# Installs SOURCE as DESTINATION/NAME, by rename. DESTINATION is absolute or
# relative to the install prefix; DESTDIR is honoured as file(INSTALL) does.
# STRIP, when the install strips (CPack's CPACK_STRIP_FILES), strips the new
# file before it takes the old one's place.
macro(sanvel_install_by_rename source destination strip)
  set(sanvel_destination "${destination}")
  if(NOT IS_ABSOLUTE "${sanvel_destination}")
    set(sanvel_destination "${CMAKE_INSTALL_PREFIX}/${sanvel_destination}")
  endif()
  get_filename_component(sanvel_name "${source}" NAME)
  set(sanvel_target "$ENV{DESTDIR}${sanvel_destination}/${sanvel_name}")
  set(sanvel_fresh "$ENV{DESTDIR}${sanvel_destination}/.${sanvel_name}.new")
  message(STATUS "Installing: ${sanvel_target} (new file renamed over the old one)")
  file(MAKE_DIRECTORY "$ENV{DESTDIR}${sanvel_destination}")
  file(REMOVE "${sanvel_fresh}")
  file(COPY_FILE "${source}" "${sanvel_fresh}")
  file(CHMOD "${sanvel_fresh}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
       GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  if(CMAKE_INSTALL_DO_STRIP AND NOT "${strip}" STREQUAL "")
    execute_process(COMMAND "${strip}" "${sanvel_fresh}" RESULT_VARIABLE sanvel_stripped)
    if(NOT sanvel_stripped EQUAL 0)
      message(FATAL_ERROR "could not strip ${sanvel_fresh}")
    endif()
  endif()
  file(RENAME "${sanvel_fresh}" "${sanvel_target}")
  # Listed in the build folder's install_manifest.txt without DESTDIR, as file(INSTALL) does.
  list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${sanvel_destination}/${sanvel_name}")
endmacro()
