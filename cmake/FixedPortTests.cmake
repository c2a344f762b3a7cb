# Tests that bind the tool's fixed UDP port 9999 (its server, the end-to-end
# runs of the program). Add them only through these two functions: each such
# test takes ctest's lock port9999, so that no two of them run at once, and on
# Linux runs in a network namespace of its own (cmake/own-network.sh), so that
# a port held elsewhere on the machine cannot fail it. The Windows tests run
# under one Wine server, whose sockets live in the namespace it started in:
# scripts/test-windows.sh gives each architecture's whole run a namespace of
# its own, and these functions add only the lock there.
set(UDPTESTER_OWN_NETWORK ${CMAKE_CURRENT_LIST_DIR}/own-network.sh)

# udptester_fixed_port_test(NAME name COMMAND command... [PROPERTIES prop value...])
function(udptester_fixed_port_test)
    cmake_parse_arguments(PARSE_ARGV 0 arg "" "NAME" "COMMAND;PROPERTIES")
    set(launcher)
    if(NOT WIN32)
        set(launcher ${UDPTESTER_OWN_NETWORK})
    endif()
    add_test(NAME ${arg_NAME} COMMAND ${launcher} ${arg_COMMAND})
    set_tests_properties(${arg_NAME} PROPERTIES ${arg_PROPERTIES} RESOURCE_LOCK port9999)
endfunction()

# udptester_fixed_port_gtests(target [gtest_discover_tests options...]):
# every test of a GoogleTest program, as gtest_discover_tests finds them.
function(udptester_fixed_port_gtests target)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "PROPERTIES")
    if(NOT WIN32)
        set_property(TARGET ${target} PROPERTY CROSSCOMPILING_EMULATOR ${UDPTESTER_OWN_NETWORK})
    endif()
    gtest_discover_tests(${target} ${arg_UNPARSED_ARGUMENTS} PROPERTIES ${arg_PROPERTIES} RESOURCE_LOCK port9999)
endfunction()
