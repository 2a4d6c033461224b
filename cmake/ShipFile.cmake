# cmake -DSOURCE=<file> -DTARGET=<file> -DBIN=<folder> [-DEXECUTABLE=ON] -P ShipFile.cmake
# A file that ships beside the programs: copied from SOURCE when given and different, then readable
# by every account (0644, a program 0755), and so are the folders from BIN down to it (0755),
# whatever the umask of the build. Another account's start reads them from the program folder.
cmake_minimum_required(VERSION 3.21)
if(DEFINED SOURCE AND NOT SOURCE STREQUAL "")
    get_filename_component(_dir ${TARGET} DIRECTORY)
    file(MAKE_DIRECTORY ${_dir})
    file(COPY_FILE ${SOURCE} ${TARGET} ONLY_IF_DIFFERENT)
endif()
if(EXECUTABLE)
    set(_mode OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
else()
    set(_mode OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endif()
file(CHMOD ${TARGET} PERMISSIONS ${_mode})
get_filename_component(_bin ${BIN} ABSOLUTE)
get_filename_component(_dir ${TARGET} DIRECTORY)
string(FIND "${_dir}" "${_bin}" _at)
while(_at EQUAL 0)
    file(CHMOD ${_dir} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                   WORLD_READ WORLD_EXECUTE)
    if(_dir STREQUAL _bin)
        break()
    endif()
    get_filename_component(_dir ${_dir} DIRECTORY)
    string(FIND "${_dir}" "${_bin}" _at)
endwhile()
