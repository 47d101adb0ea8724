# Qt's private API is used only where the build verified it. Each use has a check: a file that
# compiles and links against Qt's private headers and libraries only where they still give what
# was verified on one of these Qt versions (scriptguard/check/, app/check/). Where the Qt is
# another one, or its check fails, the use is not built and its public fallback is (the README
# says what each costs). At start the program also checks that the Qt in use is the very one
# built against (shell/privateqt.h).
set(QUORVEL_PRIVATE_QT_VERIFIED 6.4.2)

# For tests: every check fails, as against a Qt whose private layout is another.
option(QUORVEL_PRIVATE_QT_CHECKS_FAIL "Make every check of Qt's private layout fail" OFF)

# quorvel_private_qt_check(<target> <definition> <check source> <library>...)
# Defines <definition> as 1 (the check passed) or 0 for the sources of <target>.
function(quorvel_private_qt_check target definition source)
    set(verified OFF)
    set(seam "")
    if(QUORVEL_PRIVATE_QT_CHECKS_FAIL)
        set(seam -DQUORVEL_PRIVATE_QT_CHECK_FAILS)
    endif()
    if(Qt6_VERSION IN_LIST QUORVEL_PRIVATE_QT_VERIFIED)
        # The result is kept in the cache: under a name of this Qt, this text of the check and
        # the seam, so that a change of any of them checks again.
        file(MD5 ${source} text)
        string(SUBSTRING ${text} 0 12 text)
        set(result QUORVEL_CHECK_${definition}_${Qt6_VERSION}_${text}${QUORVEL_PRIVATE_QT_CHECKS_FAIL})
        # A result already in the cache (a configure run again, or one handed over from the
        # program's build, as the fuzz build is) is not compiled again.
        if(NOT DEFINED CACHE{${result}})
            set(CMAKE_TRY_COMPILE_TARGET_TYPE EXECUTABLE)
            try_compile(${result} ${CMAKE_BINARY_DIR}/privateqtcheck/${definition}
                SOURCES ${source}
                COMPILE_DEFINITIONS ${seam}
                LINK_LIBRARIES ${ARGN}
                CXX_STANDARD 17
                OUTPUT_VARIABLE output)
        endif()
        set(verified ${${result}})
        if(NOT verified)
            string(REGEX MATCHALL "[^\n]*error[^\n]*" errors "${output}")
            list(JOIN errors "\n" errors)
            message(WARNING "${definition}: Qt ${Qt6_VERSION}'s private API is not the one verified; "
                            "its public fallback is built.\n${errors}")
        endif()
    else()
        message(WARNING "${definition}: Qt ${Qt6_VERSION} is not among the versions whose private API "
                        "was verified (${QUORVEL_PRIVATE_QT_VERIFIED}); the public fallback is built.")
    endif()
    if(verified)
        set(value 1)
    else()
        set(value 0)
    endif()
    target_compile_definitions(${target} PRIVATE ${definition}=${value})
    message(STATUS "Qt private API, ${definition}: ${value}")
endfunction()
