# The script guard's watcher writes a script's flag where Qt's private layout puts it. It does
# so only where the Qt built against is one of these, verified, and its headers still give the
# layout verified on it (scriptguard/check/flaglayout.cpp); at start the guard also checks that
# the Qt in use is the one built against and reads back a write of its own. Elsewhere the
# scripts count their own rounds and calls: a little slower, and bounded all the same.
set(QUORVEL_GUARD_VERIFIED_QT 6.4.2)

# Defines QUORVEL_GUARD_FLAG_WRITE (1 or 0) for the target that compiles scriptguard.cpp.
function(quorvel_guard_flag_write target)
    set(verified OFF)
    if(Qt6_VERSION IN_LIST QUORVEL_GUARD_VERIFIED_QT)
        set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
        try_compile(QUORVEL_GUARD_LAYOUT_${Qt6_VERSION} ${CMAKE_BINARY_DIR}/guardflaglayout
            SOURCES ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../scriptguard/check/flaglayout.cpp
            LINK_LIBRARIES Qt6::QmlPrivate
            CXX_STANDARD 17
            OUTPUT_VARIABLE output)
        set(verified ${QUORVEL_GUARD_LAYOUT_${Qt6_VERSION}})
        if(NOT verified)
            message(WARNING "Script guard: the private layout of Qt ${Qt6_VERSION} is not the one "
                            "verified; scripts will count their own checks.\n${output}")
        endif()
    else()
        message(WARNING "Script guard: Qt ${Qt6_VERSION} is not among the versions verified "
                        "(${QUORVEL_GUARD_VERIFIED_QT}); scripts will count their own checks.")
    endif()
    if(verified)
        target_compile_definitions(${target} PRIVATE QUORVEL_GUARD_FLAG_WRITE=1)
    else()
        target_compile_definitions(${target} PRIVATE QUORVEL_GUARD_FLAG_WRITE=0)
    endif()
endfunction()
