# Where an installed system keeps its files (included before the folders that
# install anything).
#
# The programs find their Chinese catalogue beside the executable, and the board
# libraries have generic names (libZIRVO.so) that must stay out of the system's
# library folder. So the programs, their catalogues and the board libraries share
# one private folder, the programs find the libraries there through their run
# path, and the commands are links in bin/. The dynamic loader and the programs'
# own lookups resolve those links, so a program started as bin/ZIRVOApp_Net still
# sees the private folder as its own.
# Under the architecture's library folder (lib/x86_64-linux-gnu/zirvo), whatever
# the install prefix; a library folder of its own needs no ldconfig run.
if(CMAKE_LIBRARY_ARCHITECTURE)
  set(ZIRVO_INSTALL_PRIVATEDIR lib/${CMAKE_LIBRARY_ARCHITECTURE}/zirvo)
else()
  set(ZIRVO_INSTALL_PRIVATEDIR lib/zirvo)
endif()

# Only the programs in the private folder get a run path (app/CMakeLists.txt);
# the libraries and the commands installed into bin/ need none.
set(CMAKE_INSTALL_RPATH "")

# zirvo_install_command_link(NAME): bin/NAME, a relative link to the program of
# that name in the private folder.
function(zirvo_install_command_link name)
  set(link_dir ${CMAKE_BINARY_DIR}/packaging/commands)
  file(MAKE_DIRECTORY ${link_dir})
  file(RELATIVE_PATH target /${CMAKE_INSTALL_BINDIR} /${ZIRVO_INSTALL_PRIVATEDIR}/${name})
  file(CREATE_LINK ${target} ${link_dir}/${name} SYMBOLIC)
  # install(FILES) copies a link as a link.
  install(FILES ${link_dir}/${name} DESTINATION ${CMAKE_INSTALL_BINDIR})
endfunction()
