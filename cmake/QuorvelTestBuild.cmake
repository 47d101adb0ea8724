# How the test tree is compiled: one precompiled header shared by the targets alike enough,
# and moc kept to the headers that matter to it. Included by tests/CMakeLists.txt, whose
# targets it changes once every suite is added.

# The precompiled header (tests/precompiled.h).
#
# A test file spent most of its compile time parsing the same Qt headers as the next one.
# clang takes a precompiled header where no macro has another value on the command line than
# it had for the header, but a macro that only the command line defines it takes silently,
# after the header has been read without it. The header's Qt headers read few of the macros
# that targets are built with:
#   QT_GUI_LIB, QT_WIDGETS_LIB, QT_NETWORK_LIB  QtTest: QTEST_MAIN's application class and the
#                                                comparisons it declares
#   QT_TESTLIB_LIB                               none, but a target without it gets no QtTest
#   QT_QML_DEBUG                                 qqmldebug.h: QML debugging on
#   QT_TESTCASE_BUILDDIR, QT_TESTCASE_SOURCEDIR  QtTest: where QFINDTESTDATA looks
# So a header is built per set of the first four that targets' links give them, with exactly
# that set, and shared by the targets that have the same set; a target that defines one of
# the last three, or is compiled with -O or -f options of its own, keeps its own parse, and
# so do the targets of a set that fewer than four have (a header costs about three files'
# compile time). The generation stops where a target's macros at generate time are not
# those its header was built with. (QtQuickTest's header reads QUICK_TEST_SOURCE_DIR, which
# each page suite sets to its own folder: it stays out.)
set(QUORVEL_TEST_PCH_SETS QT_GUI_LIB QT_WIDGETS_LIB QT_NETWORK_LIB QT_TESTLIB_LIB)
set(QUORVEL_TEST_PCH_OWN QT_QML_DEBUG QT_TESTCASE_BUILDDIR QT_TESTCASE_SOURCEDIR)

# _quorvel_test_pch_set(<target> <out>): the macros of QUORVEL_TEST_PCH_SETS that reach
# <target>, by its own definitions and the usage requirements of what it links, as "+A+B";
# "?" where it defines one of QUORVEL_TEST_PCH_OWN, is not built against Qt, or a link cannot
# be followed here.
function(_quorvel_test_pch_set target out)
    get_target_property(definitions ${target} COMPILE_DEFINITIONS)
    if(NOT definitions)
        set(definitions "")
    endif()
    get_target_property(queue ${target} LINK_LIBRARIES)
    if(NOT queue)
        set(queue "")
    endif()
    set(seen "")
    list(LENGTH queue left)
    while(left GREATER 0)
        list(POP_FRONT queue item)
        list(LENGTH queue left)
        # Directory markers of links made from another folder; a static library's private
        # links and the object files of Qt's resource and cache libraries, which pass on
        # no usage requirements.
        if(item MATCHES "^::@" OR item MATCHES "^\\$<LINK_ONLY:" OR item MATCHES "\\$<TARGET_OBJECTS:")
            continue()
        endif()
        if(item MATCHES "^\\$<TARGET_NAME_IF_EXISTS:(.+)>$")
            set(item ${CMAKE_MATCH_1})
        elseif(item MATCHES "\\$<")
            set(${out} "?" PARENT_SCOPE)
            return()
        endif()
        if(NOT TARGET ${item})
            continue()
        endif()
        get_target_property(aliased ${item} ALIASED_TARGET)
        if(aliased)
            set(item ${aliased})
        endif()
        if(item IN_LIST seen)
            continue()
        endif()
        list(APPEND seen ${item})
        get_target_property(more ${item} INTERFACE_COMPILE_DEFINITIONS)
        if(more)
            list(APPEND definitions ${more})
        endif()
        get_target_property(more ${item} INTERFACE_LINK_LIBRARIES)
        if(more)
            list(APPEND queue ${more})
            list(LENGTH queue left)
        endif()
    endwhile()
    # Not Qt code at all.
    if(NOT "QT_CORE_LIB" IN_LIST definitions)
        set(${out} "?" PARENT_SCOPE)
        return()
    endif()
    set(found "")
    foreach(macro ${QUORVEL_TEST_PCH_SETS} ${QUORVEL_TEST_PCH_OWN})
        set(matching ${definitions})
        list(FILTER matching INCLUDE REGEX "^${macro}(=.*)?$")
        if(matching)
            string(APPEND found "+${macro}")
        endif()
    endforeach()
    foreach(macro ${QUORVEL_TEST_PCH_OWN})
        if(found MATCHES "\\+${macro}(\\+|$)")
            set(found "?")
        endif()
    endforeach()
    set(${out} "${found}" PARENT_SCOPE)
endfunction()

# _quorvel_test_pch_check(<target> <set>): stops the generation where the macros of
# QUORVEL_TEST_PCH_SETS and QUORVEL_TEST_PCH_OWN that reach <target> at generate time are
# not <set>, the set its header was built with.
function(_quorvel_test_pch_check target set)
    set(actual "")
    set(definitions "$<TARGET_PROPERTY:${target},COMPILE_DEFINITIONS>")
    foreach(macro ${QUORVEL_TEST_PCH_SETS} ${QUORVEL_TEST_PCH_OWN})
        string(APPEND actual "$<$<BOOL:$<FILTER:${definitions},INCLUDE,^${macro}(=.*)?$>>:+${macro}>")
    endforeach()
    file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/testpch/${target}.txt
        CONTENT "${set}$<$<NOT:$<STREQUAL:${actual},${set}>>:$<TARGET_FILE:the_precompiled_header_of_${target}_was_built_with_other_macros>>\n")
endfunction()

# _quorvel_test_moc_unit(<target>): where no header of <target> holds a class for moc (the
# test files include the .moc of their own classes), its mocs_compilation.cpp is an empty
# file, which is then not compiled at all: a compiler start costs about half a second, and
# there were a hundred of them. The headers read here are watched, so that a class added to
# one configures the tree anew and its moc output is compiled again.
function(_quorvel_test_moc_unit target)
    get_target_property(automoc ${target} AUTOMOC)
    if(NOT automoc)
        return()
    endif()
    get_target_property(dir ${target} SOURCE_DIR)
    get_target_property(sources ${target} SOURCES)
    set(headers "")
    foreach(source ${sources})
        cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${dir})
        # AUTOMOC reads the headers listed and those beside a source under its name.
        if(source MATCHES "\\.(h|hpp)$")
            list(APPEND headers ${source})
        elseif(source MATCHES "^(.*)\\.cpp$")
            list(APPEND headers ${CMAKE_MATCH_1}.h ${CMAKE_MATCH_1}_p.h)
        endif()
    endforeach()
    set(watched "")
    foreach(header ${headers})
        if(EXISTS ${header})
            file(STRINGS ${header} classes REGEX "Q_OBJECT|Q_GADGET|Q_NAMESPACE")
            if(classes)
                return()
            endif()
            list(APPEND watched ${header})
        endif()
    endforeach()
    set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${watched})
    get_target_property(binary ${target} BINARY_DIR)
    set_source_files_properties(${binary}/${target}_autogen/mocs_compilation.cpp
        TARGET_DIRECTORY ${target} PROPERTIES HEADER_FILE_ONLY ON)
endfunction()

# quorvel_share_test_pch(<enabled>): gives the targets defined in the calling folder and below the
# header of their set, where <enabled>; either way it lists those that would take it in the
# global property QUORVEL_TEST_PCH_TARGETS, which the check build compiles without it.
function(quorvel_share_test_pch enabled)
    quorvel_targets_under(${CMAKE_CURRENT_SOURCE_DIR} targets)
    set(sets "")
    foreach(target ${targets})
        get_target_property(options ${target} COMPILE_OPTIONS)
        get_target_property(own ${target} PRECOMPILE_HEADERS)
        get_target_property(reused ${target} PRECOMPILE_HEADERS_REUSE_FROM)
        if(own OR reused OR options MATCHES "(^|;)-[Of]")
            continue()
        endif()
        _quorvel_test_pch_set(${target} set)
        if(set STREQUAL "?")
            continue()
        endif()
        string(MAKE_C_IDENTIFIER "set${set}" key)
        if(NOT key IN_LIST sets)
            list(APPEND sets ${key})
            set(users_${key} "")
            set(set_${key} "${set}")
        endif()
        list(APPEND users_${key} ${target})
    endforeach()

    set(empty ${CMAKE_CURRENT_BINARY_DIR}/testpch_empty.cpp)
    file(WRITE ${empty} "")
    set(index 0)
    foreach(key ${sets})
        list(LENGTH users_${key} count)
        if(count LESS 4)
            continue()
        endif()
        set_property(GLOBAL APPEND PROPERTY QUORVEL_TEST_PCH_TARGETS ${users_${key}})
        if(NOT enabled)
            continue()
        endif()
        math(EXPR index "${index} + 1")
        set(pch quorvel_testpch_${index})
        add_library(${pch} OBJECT ${empty})
        set_target_properties(${pch} PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
        # Exactly the set's macros: each module's usage requirements define its own.
        target_link_libraries(${pch} PRIVATE Qt6::Core)
        foreach(pair QT_GUI_LIB=Gui QT_WIDGETS_LIB=Widgets QT_NETWORK_LIB=Network QT_TESTLIB_LIB=Test)
            string(REPLACE "=" ";" pair ${pair})
            list(GET pair 0 macro)
            list(GET pair 1 module)
            if(set_${key} MATCHES "\\+${macro}(\\+|$)")
                target_link_libraries(${pch} PRIVATE Qt6::${module})
            endif()
        endforeach()
        # The other modules the header reads: their folders only.
        foreach(module Network Qml SerialPort Test)
            target_include_directories(${pch} SYSTEM PRIVATE
                $<TARGET_PROPERTY:Qt6::${module},INTERFACE_INCLUDE_DIRECTORIES>)
        endforeach()
        target_precompile_headers(${pch} PRIVATE ${QUORVEL_TESTS_DIR}/precompiled.h)
        _quorvel_test_pch_check(${pch} "${set_${key}}")
        foreach(target ${users_${key}})
            target_precompile_headers(${target} REUSE_FROM ${pch})
            _quorvel_test_pch_check(${target} "${set_${key}}")
        endforeach()
    endforeach()
endfunction()

# quorvel_test_moc(): runs the AUTOMOC of the targets defined in the calling folder and below
# through cmake/test-moc.in, which leaves the compiler's own include folders and Qt's out.
# moc knows Qt's own keywords (Q_OBJECT, signals, Q_PROPERTY...) without Qt's headers, and no
# class of the test tree is declared through a macro of Qt's (QML_ELEMENT and the like);
# reading Qt's headers took forty times as long. What moc no longer learns from them is which
# of Qt's types are declared metatypes, for which it writes a registration that is only called
# where a type is incomplete where the moc output is compiled: the test files include their
# .moc at their end, after every type they use.
function(quorvel_test_moc)
    get_target_property(QUORVEL_REAL_MOC Qt6::moc LOCATION)
    set(skipped "")
    foreach(dir ${CMAKE_CXX_IMPLICIT_INCLUDE_DIRECTORIES})
        list(APPEND skipped "-I${dir}")
    endforeach()
    get_target_property(qt_dirs Qt6::Core INTERFACE_INCLUDE_DIRECTORIES)
    foreach(dir ${qt_dirs})
        if(dir MATCHES "^(.*)/QtCore$")
            list(APPEND skipped "-I${CMAKE_MATCH_1}" "-I${CMAKE_MATCH_1}/*")
        elseif(dir MATCHES "/mkspecs/")
            list(APPEND skipped "-I${dir}")
        endif()
    endforeach()
    list(JOIN skipped "|" QUORVEL_MOC_SKIPPED)
    if(NOT QUORVEL_MOC_SKIPPED)
        return()
    endif()
    configure_file(${CMAKE_CURRENT_FUNCTION_LIST_DIR}/test-moc.in ${CMAKE_BINARY_DIR}/test-moc @ONLY
        FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    quorvel_targets_under(${CMAKE_CURRENT_SOURCE_DIR} targets)
    foreach(target ${targets})
        get_target_property(automoc ${target} AUTOMOC)
        if(automoc)
            # Without Qt's headers no macro the compiler predefines decides a class for moc,
            # and asking the compiler for them cost a compiler start per target.
            set_target_properties(${target} PROPERTIES AUTOMOC_EXECUTABLE ${CMAKE_BINARY_DIR}/test-moc
                AUTOMOC_COMPILER_PREDEFINES OFF)
            _quorvel_test_moc_unit(${target})
        endif()
    endforeach()
endfunction()
