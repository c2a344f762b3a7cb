# Run by CPack on its staging folder before packing: the files as Debian's
# own tools leave them, dated alike. Manual pages and the changelog compressed with
# gzip -9n (dh_compress), programs stripped as dh_strip strips them: symbols
# not needed for relocation, and the compiler's .comment and .note sections.
set(staged "${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
# One time for every file and header of the package, that of the commit
# built, unless the caller gave one: CPack reads it when it packs, after this.
if("$ENV{SOURCE_DATE_EPOCH}" STREQUAL "")
    set(ENV{SOURCE_DATE_EPOCH} "${CPACK_UDPTESTER_SOURCE_DATE_EPOCH}")
endif()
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
