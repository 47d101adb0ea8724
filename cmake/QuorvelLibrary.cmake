# Sources per compiled batch of a unity build.
set(QUORVEL_UNITY_BATCH 16)

# quorvel_unity_build(<target> [BATCH <sources>])
# Compiles the target in batches while QUORVEL_UNITY_BUILD is on: a unit spent most of its
# time in the same Qt headers as the next. In a batch a file sees what the files before it
# included and declared, so a check build turns it off and compiles every file alone. A file
# whose file-local names clash with another's in its batch is marked
# SKIP_UNITY_BUILD_INCLUSION in its folder's CMakeLists.txt; using-directives stay out of
# batched files (tests/unity_sources.cmake).
function(quorvel_unity_build target)
    cmake_parse_arguments(ARG "" "BATCH" "" ${ARGN})
    if(NOT ARG_BATCH)
        set(ARG_BATCH ${QUORVEL_UNITY_BATCH})
    endif()
    set_target_properties(${target} PROPERTIES UNITY_BUILD ${QUORVEL_UNITY_BUILD} UNITY_BUILD_BATCH_SIZE ${ARG_BATCH})
    set_property(GLOBAL APPEND PROPERTY QUORVEL_UNITY_TARGETS ${target})
    quorvel_batch_mocs(${target})
endfunction()

# quorvel_batch_mocs(<target>)
# While QUORVEL_UNITY_BUILD is on, the moc output of the target's headers is compiled in its
# last batch, over the Qt headers that batch has parsed already, rather than in a unit of its
# own that parsed them all again (three to seven seconds a library, more under a sanitizer).
function(quorvel_batch_mocs target)
    get_target_property(automoc ${target} AUTOMOC)
    if(NOT QUORVEL_UNITY_BUILD OR NOT automoc)
        return()
    endif()
    get_target_property(binary ${target} BINARY_DIR)
    set(mocs ${binary}/${target}_autogen/mocs_compilation.cpp)
    set(unit ${binary}/${target}_batchedmocs.cpp)
    file(CONFIGURE OUTPUT ${unit} CONTENT "#include \"${mocs}\"\n")
    target_sources(${target} PRIVATE ${unit})
    set_source_files_properties(${mocs} TARGET_DIRECTORY ${target} PROPERTIES HEADER_FILE_ONLY ON)
endfunction()

# quorvel_add_library(<name> [LINKS ...])
# A static library made of every source in the calling folder (and below, for
# folders listed in SUBDIRS), so that adding a class needs no CMake edit.
function(quorvel_add_library name)
    cmake_parse_arguments(ARG "" "" "LINKS;SUBDIRS" ${ARGN})
    set(globs ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    foreach(sub ${ARG_SUBDIRS})
        list(APPEND globs ${CMAKE_CURRENT_SOURCE_DIR}/${sub}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/${sub}/*.h)
    endforeach()
    file(GLOB sources CONFIGURE_DEPENDS ${globs})
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
    foreach(sub ${ARG_SUBDIRS})
        target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/${sub})
    endforeach()
    target_compile_options(${name} PRIVATE ${QUORVEL_WARNINGS})
    target_link_libraries(${name} PUBLIC ${ARG_LINKS})
    quorvel_unity_build(${name})
endfunction()

# quorvel_targets_under(<dir> <out>): the executables and static libraries defined in <dir>
# and its subfolders.
function(quorvel_targets_under dir out)
    set(found "")
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target ${targets})
        get_target_property(type ${target} TYPE)
        if(type STREQUAL "EXECUTABLE" OR type STREQUAL "STATIC_LIBRARY")
            list(APPEND found ${target})
        endif()
    endforeach()
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    foreach(subdir ${subdirs})
        quorvel_targets_under(${subdir} more)
        list(APPEND found ${more})
    endforeach()
    set(${out} ${found} PARENT_SCOPE)
endfunction()
