# Runs a page run that crashes on purpose: it must fail and print the crashing stack.
execute_process(COMMAND ${RUN} -input ${QML}
    RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
set(all "${out}${err}")
if(result EQUAL 0)
    message(FATAL_ERROR "the run did not crash:\n${all}")
endif()
foreach(expected "SIGSEGV \\(signal 11\\)" "stack of the crashing thread" "7Crasher" "end of stack")
    if(NOT all MATCHES "${expected}")
        message(FATAL_ERROR "no \"${expected}\" in what the crash printed:\n${all}")
    endif()
endforeach()
