# Qt's private API is used only where the build verified it. Each use has a check: a file that
# compiles and links against Qt's private headers and libraries only where they still give what
# was verified on one of these Qt versions (scriptguard/check/, app/check/). Where the Qt is
# another one, or its check fails, the use is not built and its public fallback is (the README
# says what each costs). At start the program also checks that the Qt in use is the very one
# built against (shell/privateqt.h).
set(QUORVEL_PRIVATE_QT_VERIFIED 6.4.2)

# For tests: every check fails, as against a Qt whose private layout is another.
option(QUORVEL_PRIVATE_QT_CHECKS_FAIL "Make every check of Qt's private layout fail" OFF)

# The result of a check is kept in the cache: under a name of this Qt, this text of the check
# and the seam, so that a change of any of them checks again.
function(_quorvel_private_qt_result variable definition source)
    file(MD5 ${source} text)
    string(SUBSTRING ${text} 0 12 text)
    set(${variable} QUORVEL_CHECK_${definition}_${Qt6_VERSION}_${text}${QUORVEL_PRIVATE_QT_CHECKS_FAIL}
        PARENT_SCOPE)
endfunction()

# quorvel_private_qt_checks_at_once(<definition> <check source> <library> [...])
# Compiles the checks not in the cache yet side by side, in one project: one after another they
# kept one core of a configure run busy for 20 s. Where all of them pass, each is kept as
# passed; where one fails, none is, and quorvel_private_qt_check compiles each alone and says
# what failed.
function(quorvel_private_qt_checks_at_once)
    if(QUORVEL_PRIVATE_QT_CHECKS_FAIL OR NOT Qt6_VERSION IN_LIST QUORVEL_PRIVATE_QT_VERIFIED)
        return()
    endif()
    set(lists "cmake_minimum_required(VERSION 3.24)\nproject(QuorvelPrivateQtChecks LANGUAGES CXX)\n")
    string(APPEND lists "set(CMAKE_CXX_STANDARD 17)\nfind_package(Qt6 REQUIRED COMPONENTS Qml Quick)\n")
    set(results "")
    while(ARGN)
        list(POP_FRONT ARGN definition source library)
        _quorvel_private_qt_result(result ${definition} ${source})
        if(NOT DEFINED CACHE{${result}})
            string(APPEND lists "add_executable(${definition} \"${source}\")\n"
                                "target_link_libraries(${definition} PRIVATE ${library})\n")
            list(APPEND results ${result})
        endif()
    endwhile()
    if(NOT results)
        return()
    endif()
    set(folder ${CMAKE_BINARY_DIR}/privateqtcheck/at-once)
    file(WRITE ${folder}/source/CMakeLists.txt "${lists}")
    try_compile(QUORVEL_PRIVATE_QT_CHECKS_PASSED ${folder}/build ${folder}/source QuorvelPrivateQtChecks
        CMAKE_FLAGS -DQt6_DIR=${Qt6_DIR} -DCMAKE_CXX_COMPILER=${CMAKE_CXX_COMPILER}
                    -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE})
    set(passed ${QUORVEL_PRIVATE_QT_CHECKS_PASSED})
    unset(QUORVEL_PRIVATE_QT_CHECKS_PASSED CACHE)
    if(passed)
        foreach(result ${results})
            set(${result} TRUE CACHE INTERNAL "")
        endforeach()
    endif()
endfunction()

# quorvel_private_qt_check(<target> <definition> <check source> <library>...)
# Defines <definition> as 1 (the check passed) or 0 for the sources of <target>.
function(quorvel_private_qt_check target definition source)
    set(verified OFF)
    set(seam "")
    if(QUORVEL_PRIVATE_QT_CHECKS_FAIL)
        set(seam -DQUORVEL_PRIVATE_QT_CHECK_FAILS)
    endif()
    if(Qt6_VERSION IN_LIST QUORVEL_PRIVATE_QT_VERIFIED)
        _quorvel_private_qt_result(result ${definition} ${source})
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
