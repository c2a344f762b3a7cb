# Debian's hardening flags, as dpkg-buildflags gives them with every hardening
# feature on: fortified libc calls, a strong stack protector, format-string
# checks, and relocations made read-only and bound at load time. The packaged
# program is thus built as Debian builds its own, and the developer's build is
# the same program. Optimisation, debug information and path mapping stay the
# build type's. Sanitizer and fuzz builds go without: fortified calls stand
# between the sanitizers and the libc functions they watch.
# lintian judges fortification by the checked calls (__*_chk) a program
# makes. The core's socket calls get their buffer sizes as arguments, which no
# compile-time check sees through; the checked call lintian finds in the
# program is the entry's fprintf.
option(UDPTESTER_HARDENING "Build with Debian's hardening flags (dpkg-buildflags)" ON)
if(WIN32 OR NOT UDPTESTER_HARDENING OR UDPTESTER_SANITIZE OR UDPTESTER_FUZZ)
    return()
endif()
find_program(UDPTESTER_DPKG_BUILDFLAGS dpkg-buildflags)
if(NOT UDPTESTER_DPKG_BUILDFLAGS)
    message(WARNING "dpkg-buildflags (Debian's dpkg-dev) not found: building without hardening flags")
    return()
endif()

foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
    execute_process(
        COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                ${UDPTESTER_DPKG_BUILDFLAGS} --get ${kind}
        OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    separate_arguments(flags UNIX_COMMAND "${flags}")
    list(FILTER flags EXCLUDE REGEX "^-g|^-O|prefix-map=")
    foreach(flag IN LISTS flags)
        if(kind STREQUAL LDFLAGS)
            add_link_options(${flag})
        elseif(flag MATCHES "^-D_FORTIFY_SOURCE")
            # Fortification needs the optimiser; without it glibc only warns.
            add_compile_options($<$<NOT:$<CONFIG:Debug>>:${flag}>)
        else()
            add_compile_options(${flag})
        endif()
    endforeach()
    list(APPEND UDPTESTER_HARDENING_FLAGS ${flags})
endforeach()
message(STATUS "Hardening flags (dpkg-buildflags): ${UDPTESTER_HARDENING_FLAGS}")
