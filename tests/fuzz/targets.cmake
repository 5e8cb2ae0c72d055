# The discovery reply parser: its one source and Qt Core, nothing of the GUI.
zirvo_add_fuzzer(fuzz_discovery fuzz_discovery.cpp ${CMAKE_SOURCE_DIR}/discovery/discoveryreply.cpp)
target_include_directories(fuzz_discovery PRIVATE ${CMAKE_SOURCE_DIR}/discovery)
target_link_libraries(fuzz_discovery PRIVATE Qt5::Core)

# The frame decoder of the board library's byte stream, driven like a reader.
zirvo_add_fuzzer(fuzz_wire fuzz_wire.cpp)
target_link_libraries(fuzz_wire PRIVATE zirvo_wire)
