# The device object with its HMI, requests and registry. The tests carry the solution
# catalogue of tests/fixtures/dui/catalogue where the program carries its own.
set(QUORVEL_DUI_FIXTURES ${CMAKE_SOURCE_DIR}/tests/fixtures/dui)
file(GLOB dui_catalogue CONFIGURE_DEPENDS
    ${QUORVEL_DUI_FIXTURES}/catalogue/*.json)

foreach(name tst_device)
    quorvel_discovery_test(${name})
    target_sources(${name} PRIVATE fakeduitransport.h)
    target_link_libraries(${name} PRIVATE Qt6::Qml)
    target_compile_definitions(${name} PRIVATE DUI_FIXTURES="${QUORVEL_DUI_FIXTURES}")
    qt_add_resources(${name} dui_catalogue PREFIX /vcontrol/resources/JSON
        BASE ${QUORVEL_DUI_FIXTURES}/catalogue
        FILES ${dui_catalogue})
endforeach()
