# cmake -DLIST=<file> -P unity_sources.cmake
# Fails when a file listed in LIST (one path a line: the files compiled in batches) holds a
# using-directive at namespace scope, where it reaches the files after it in its batch.
file(STRINGS ${LIST} sources)
set(found 0)
foreach(source ${sources})
    file(STRINGS ${source} lines REGEX "^using namespace ")
    foreach(line ${lines})
        message(SEND_ERROR "${source}: \"${line}\" reaches every file after it in its batch; "
                           "qualify the names, or alias the namespace inside a namespace of the file's own")
        math(EXPR found "${found} + 1")
    endforeach()
endforeach()
list(LENGTH sources count)
if(found EQUAL 0)
    message(STATUS "${count} files compiled in batches, none with a using-directive at namespace scope")
endif()
