# The Chinese catalogue of each program, compiled by lrelease and placed beside
# the program, where the language manager looks for it at run time.
foreach(variant IN LISTS ZIRVO_VARIANTS)
  set(program ${ZIRVO_PROGRAM_${variant}})
  set(ts ${CMAKE_CURRENT_SOURCE_DIR}/${program}_zh_CN.ts)
  set(qm ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/${program}_zh_CN.qm)
  add_custom_command(OUTPUT ${qm}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}
    COMMAND Qt5::lrelease -silent ${ts} -qm ${qm}
    DEPENDS ${ts}
    COMMENT "Compiling the Chinese catalogue of ${program}")
  add_custom_target(zirvo_catalogue_${variant} ALL DEPENDS ${qm})
  # Read by the tests that check the catalogue.
  set_target_properties(zirvo_catalogue_${variant} PROPERTIES ZIRVO_QM_FILE ${qm} ZIRVO_TS_FILE ${ts})
  add_dependencies(${program} zirvo_catalogue_${variant})
  install(FILES ${qm} DESTINATION ${ZIRVO_INSTALL_PRIVATEDIR})
endforeach()
