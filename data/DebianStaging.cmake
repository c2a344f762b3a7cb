# Run by CPack on its staging folder before packing: the files as Debian's
# own tools leave them. Manual pages and the changelog compressed with
# gzip -9n (dh_compress), programs stripped as dh_strip strips them: symbols
# not needed for relocation, and the compiler's .comment and .note sections.
set(staged "${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
file(GLOB_RECURSE compress
    "${staged}/*/share/man/man?/*.[1-9]"
    "${staged}/*/share/man/*/man?/*.[1-9]"
    "${staged}/*/share/doc/*/changelog")
foreach(path IN LISTS compress)
    execute_process(COMMAND gzip -9nf "${path}" COMMAND_ERROR_IS_FATAL ANY)
endforeach()

file(GLOB programs "${staged}/*/bin/*")
foreach(program IN LISTS programs)
    file(READ "${program}" magic LIMIT 4 HEX)
    if(magic STREQUAL "7f454c46")  # ELF
        execute_process(COMMAND "${CPACK_UDPTESTER_STRIP}" --strip-unneeded
                                --remove-section=.comment --remove-section=.note "${program}"
                        COMMAND_ERROR_IS_FATAL ANY)
    endif()
endforeach()
