import QtQuick
import QtTest
import "qrc:/Devices/ca734696f9b846c8a78ff37a5f91ae62/logic.js" as JSL_CFG

// The configuration's variables, the schema table and the list models built from them.
TestCase {
    id: test
    name: "HvacLogic"

    property var rows: null

    function schemaRecord(value) {
        return JSL_CFG.schemes[value - 1]
    }

    function record(schema, name) {
        var list = schemaRecord(schema).parameters
        for (var i = 0; i < list.length; ++i) {
            if (list[i].variable === name)
                return list[i]
        }
        return null
    }

    function init() {
        JSL_CFG.DATA = DATA
        verify(DATA.loadFromObj(JSL_CFG.vars))
        rows = createTemporaryQmlObject("import QtQuick; ListModel {}", test)
    }

    // Register 1, then 2000 to 2025 without a gap: each variable follows the one
    // before it by the registers its type takes.
    function test_registerLayout() {
        var data = JSL_CFG.vars.data
        compare(data.length, 24)
        compare(data[0].source.modbus.register, 1)
        var next = 2000
        for (var i = 1; i < data.length; ++i) {
            compare(data[i].source.modbus.register, next, data[i].name)
            next += data[i].type === "float" ? 2 : 1
        }
        compare(next, 2026)
        for (i = 0; i < data.length; ++i) {
            compare(data[i].group, "Config")
            verify(data[i].source.modbus.regType === undefined)
            verify(data[i].source.modbus.period === undefined)
        }
        compare(DATA.variable("di").dataType, 38)
        compare(DATA.variable("Tqut").getProperty("description"), "Основной регулятор Tqut")
        verify(DATA.variable("DI") === null)
        compare(JSL_CFG.vars.info.version, Qt.application.version)
    }

    function test_listModel() {
        var model = JSL_CFG.getListModel(test)
        compare(model.count, 6)
        for (var i = 0; i < 6; ++i) {
            compare(model.get(i).value, i + 1)
            compare(JSON.parse(model.get(i).parametersStr), JSL_CFG.schemes[i].parameters)
        }
        compare(model.get(0).image, "schema1.png")
        compare(model.get(1).image, model.get(0).image)
        compare(model.get(5).image, "schema6.png")
        model.destroy()
    }

    // The limits of temp4 and Speed depend on the schema; the rest do not.
    function test_schemaLimits_data() {
        return [
            { tag: "1", schema: 1, temp4: 18, speed: 3, types: 2, count: 10, described: false },
            { tag: "2", schema: 2, temp4: 18, speed: 7, types: 5, count: 12, described: false },
            { tag: "3", schema: 3, temp4: 18, speed: 3, types: 3, count: 16, described: false },
            { tag: "4", schema: 4, temp4: 99, speed: 7, types: 0, count: 13, described: true },
            { tag: "5", schema: 5, temp4: 99, speed: 7, types: 0, count: 16, described: true },
            { tag: "6", schema: 6, temp4: 99, speed: 7, types: 0, count: 16, described: true }
        ]
    }

    function test_schemaLimits(data) {
        var schema = schemaRecord(data.schema)
        compare(schema.value, data.schema)
        compare(schema.parameters.length, data.count)
        compare(record(data.schema, "temp4").max, data.temp4)
        compare(record(data.schema, "Speed").max, data.speed)
        compare(record(data.schema, "Speed").defval, 3)
        compare(record(data.schema, "di").min, 5)
        var type = record(data.schema, "Type")
        compare(type ? type.enumeration.length : 0, data.types)
        compare(schema.description !== undefined, data.described)
    }

    function test_descriptionRows() {
        var rows = schemaRecord(6).description
        compare(rows.length, 5)
        compare(rows[1].param, "Тип теплообменника")
        compare(rows[4].value, "аналоговое (ПЧ/регулятор скорости)")
    }

    function test_firstSchemaSecondTypeBeginsWithBlank() {
        compare(record(1, "Type").enumeration[1].text, " ШИМ и коммутируемая доп. ступень. Две секции")
        compare(record(2, "Type").enumeration[1].text, "ШИМ и коммутируемая доп. ступень. Две секции")
    }

    function test_editKinds_data() {
        return [
            { tag: "rotation", row: 15, variable: "rotation", type: 0, min: -1.7976931348623157e308, max: 1.7976931348623157e308 },
            { tag: "Type", row: 0, variable: "Type", type: 3, min: 0, max: 65535 },
            { tag: "di", row: 1, variable: "di", type: 2, min: 5, max: 99 },
            { tag: "dp", row: 2, variable: "dp", type: 2, min: 5, max: 99 },
            { tag: "Tqut", row: 3, variable: "Tqut", type: 2, min: 1, max: 99 },
            { tag: "temp6", row: 5, variable: "temp6", type: 1, min: 0, max: 40 },
            { tag: "Speed", row: 10, variable: "Speed", type: 1, min: 1, max: 3 }
        ]
    }

    function test_editKinds(data) {
        JSL_CFG.editListModel(rows, JSL_CFG.getListModel(test).get(2).parametersStr)
        compare(rows.count, 16)
        var row = rows.get(data.row)
        compare(row.variable, data.variable)
        compare(row.type, data.type)
        compare(row.min, data.min)
        compare(row.max, data.max)
        // The regulator settings carry one decimal; the rest the data source's six.
        compare(row.decimal, data.type === 2 ? 1 : 6)
        compare(row.name, DATA.variable(data.variable).getProperty("description"))
    }

    function test_rowsCarryCurrentValues() {
        DATA.vars["PWM"].value = 150
        DATA.vars["di"].value = 2.5
        DATA.vars["rotation"].value = 1
        JSL_CFG.editListModel(rows, JSON.stringify(schemaRecord(3).parameters))
        // Outside its limits, PWM is listed as it is: the limits only bound the editor.
        compare(rows.get(9).variable, "PWM")
        compare(rows.get(9).val, 150)
        compare(rows.get(9).max, 99)
        compare(rows.get(1).val, 2.5)
        compare(rows.get(15).val, 1)
        compare(rows.get(9).defval, 10)
    }

    // The enumeration arrives as a nested list model.
    function test_enumerationIsNestedModel() {
        JSL_CFG.editListModel(rows, JSON.stringify(schemaRecord(1).parameters))
        var list = rows.get(0).enumeration
        compare(list.count, 2)
        compare(list.get(1).value, 2)
        compare(list.get(1).text, " ШИМ и коммутируемая доп. ступень. Две секции")
        compare(rows.get(1).enumeration.count, 0)
    }

    function test_secondCallReplacesRows() {
        JSL_CFG.editListModel(rows, JSON.stringify(schemaRecord(3).parameters))
        JSL_CFG.editListModel(rows, JSON.stringify(schemaRecord(4).parameters))
        compare(rows.count, 13)
        compare(rows.get(0).variable, "di")
        compare(rows.get(12).variable, "MaxSpeed")
        JSL_CFG.editListModel(rows, "[]")
        compare(rows.count, 0)
    }

    // Another set's variables in DATA: the rows before the missing one stay, then it stops.
    function test_missingVariableStops() {
        verify(DATA.loadFromObj({ "data": [{ "name": "Type", "group": "Config", "type": "ushort", "value": 1, "description": "Type",
                                                  "source": { "modbus": { "register": 2001 } } }] }))
        var failed = false
        try {
            JSL_CFG.editListModel(rows, JSON.stringify(schemaRecord(1).parameters))
        } catch (e) {
            failed = true
        }
        verify(failed)
        compare(rows.count, 1)
        compare(rows.get(0).variable, "Type")
    }
}
