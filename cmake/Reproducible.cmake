# Downloads that two checkouts of one commit build byte for byte alike, at
# any time and in any folder (the .deb, the Windows zips):
# - the checkout's folder kept out of the objects: their debug information
#   would name it, and the build id that the stripped program keeps is taken
#   over the whole program, debug information included;
# - no time of the link in a Windows program's header;
# - one time for every packed file, the ar and tar headers and the zip's
#   entries: SOURCE_DATE_EPOCH when the caller sets it, else the time of the
#   last commit, else (a tree without git) that of the changelog's latest
#   entry. CPack takes it from SOURCE_DATE_EPOCH, the zip's packer
#   (data/windows/PackZip.py) as an argument.
# (The Qt icon's resource records no file times either: src/qt.)
if(NOT PROJECT_BINARY_DIR MATCHES "^${PROJECT_SOURCE_DIR}/")
    add_compile_options(-ffile-prefix-map=${PROJECT_BINARY_DIR}=build)
endif()
add_compile_options(-ffile-prefix-map=${PROJECT_SOURCE_DIR}=.)
if(WIN32)
    add_link_options(-Wl,--no-insert-timestamp)
endif()

set(UDPTESTER_SOURCE_DATE_EPOCH "$ENV{SOURCE_DATE_EPOCH}")
if(UDPTESTER_SOURCE_DATE_EPOCH STREQUAL "")
    find_package(Git QUIET)
    if(GIT_FOUND)
        execute_process(COMMAND ${GIT_EXECUTABLE} -C ${PROJECT_SOURCE_DIR} log -1 --format=%ct
                        OUTPUT_VARIABLE UDPTESTER_SOURCE_DATE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE
                        ERROR_QUIET RESULT_VARIABLE failed)
        if(failed)
            set(UDPTESTER_SOURCE_DATE_EPOCH "")
        else()
            # A new commit configures again, for its time.
            execute_process(COMMAND ${GIT_EXECUTABLE} -C ${PROJECT_SOURCE_DIR} rev-parse --path-format=absolute
                                    --git-path HEAD --git-path packed-refs
                            OUTPUT_VARIABLE refs OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
            execute_process(COMMAND ${GIT_EXECUTABLE} -C ${PROJECT_SOURCE_DIR} symbolic-ref -q HEAD
                            OUTPUT_VARIABLE branch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
            if(branch)
                execute_process(COMMAND ${GIT_EXECUTABLE} -C ${PROJECT_SOURCE_DIR} rev-parse --path-format=absolute
                                        --git-path ${branch}
                                OUTPUT_VARIABLE ref OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
                string(APPEND refs "\n${ref}")
            endif()
            string(REPLACE "\n" ";" refs "${refs}")
            foreach(ref IN LISTS refs)
                if(EXISTS "${ref}")
                    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${ref}")
                endif()
            endforeach()
        endif()
    endif()
endif()
if(UDPTESTER_SOURCE_DATE_EPOCH STREQUAL "")
    # " -- maintainer <address>  Tue, 22 Dec 2026 12:00:00 +0000", a date that date(1) reads.
    file(STRINGS ${PROJECT_SOURCE_DIR}/data/changelog trailer REGEX "^ -- " LIMIT_COUNT 1)
    string(REGEX REPLACE "^.*>  " "" stamp "${trailer}")
    execute_process(COMMAND date -u -d "${stamp}" +%s OUTPUT_VARIABLE UDPTESTER_SOURCE_DATE_EPOCH
                    OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
endif()
if(NOT UDPTESTER_SOURCE_DATE_EPOCH MATCHES "^[0-9]+$")
    message(FATAL_ERROR "no time for the packed files: SOURCE_DATE_EPOCH is '${UDPTESTER_SOURCE_DATE_EPOCH}'")
endif()
message(STATUS "Packed files dated ${UDPTESTER_SOURCE_DATE_EPOCH} (SOURCE_DATE_EPOCH)")
# What is packed at build time depends on this file, written only when the
# time changes.
set(UDPTESTER_SOURCE_DATE_EPOCH_FILE ${PROJECT_BINARY_DIR}/source-date-epoch)
file(CONFIGURE OUTPUT ${UDPTESTER_SOURCE_DATE_EPOCH_FILE} CONTENT "${UDPTESTER_SOURCE_DATE_EPOCH}\n")
