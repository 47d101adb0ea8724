# The device object with its HMI, requests and registry.
set(QUORVEL_DUI_FIXTURES ${CMAKE_SOURCE_DIR}/tests/fixtures/dui)

function(quorvel_device_test name)
    quorvel_discovery_test(${name})
    target_sources(${name} PRIVATE fakeduitransport.h)
    target_link_libraries(${name} PRIVATE Qt6::Qml)
    target_compile_definitions(${name} PRIVATE DUI_FIXTURES="${QUORVEL_DUI_FIXTURES}")
endfunction()

quorvel_device_test(tst_device)
quorvel_device_test(tst_hmi)
quorvel_device_test(tst_devicerequests)
quorvel_device_test(tst_vftransport)
quorvel_device_test(tst_hmiwrites)

# The device tests carry the catalogue of tests/fixtures/dui/catalogue where the program
# carries its own solutions.
file(GLOB dui_catalogue CONFIGURE_DEPENDS ${QUORVEL_DUI_FIXTURES}/catalogue/*.json)
qt_add_resources(tst_device dui_catalogue PREFIX /vcontrol/resources/JSON
    BASE ${QUORVEL_DUI_FIXTURES}/catalogue FILES ${dui_catalogue})

quorvel_device_test(tst_devices)
target_compile_definitions(tst_devices PRIVATE QM_FILE="${CMAKE_BINARY_DIR}/qml/quorvel_en.qm")
add_dependencies(tst_devices quorvel_resources_lrelease)
