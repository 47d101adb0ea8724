.pragma library

// The configuration of the standard HVAC project: its variables, the six
// technological schemas and the list models of the schema selection page.

// Filled by the pages on entry: a library cannot reach context objects itself.
var SPMNG = null
var DATA = null
var ui = null

// Takes the page library `jsl`'s managers and puts a page's hooks into its slots:
// `hooks` maps slot names to what the page puts there.
function install(jsl, hooks) {
    SPMNG = jsl.SPMNG
    DATA = jsl.DATA
    ui = jsl.ui
    for (var slot in hooks)
        jsl[slot] = hooks[slot]
}

// The entry of a page that reads the controller (the wizard's start, the list): nothing
// of a page set left before may run on these variables.
function enter(jsl, hooks) {
    jsl.clearHooks()
    install(jsl, hooks)
}

// Empties the slots that still hold the page's hooks; a page set entered since keeps its own.
function leave(jsl, hooks) {
    for (var slot in hooks) {
        if (jsl[slot] === hooks[slot])
            jsl[slot] = null
    }
}

// Loads the configuration group for the controller and reads it behind the page library's
// wait page; `ended(ok)`, when given, hears how the read ended.
function readConfig(jsl, connection, parameters, ended) {
    if (SPMNG)
        SPMNG.abortSearch()
    jsl.initDataSource({ "vars": vars, "connection": connection, "parameters": parameters })
    readAgain(jsl, ended)
}

// Reads the group loaded before, as the page library reads, and tells `ended(ok)` after the
// library's own end.
function readAgain(jsl, ended) {
    if (typeof ended !== "function") {
        jsl.readFromDevice(["Config"])
        return
    }
    jsl.syncUnderWait(jsl.DATA, "Чтение настроек из контроллера", function (ok) {
        jsl.endReadFromDevice(ok)
        ended(ok)
    }, function () {
        return jsl.DATA.syncFrom("modbus", ["Config"])
    }, "modbus")
}

function variable(name, register, type, value, description, decimal) {
    var record = {
        "name": name,
        "group": "Config",
        "type": type,
        "value": value,
        "description": description,
        "source": { "modbus": { "register": register } }
    }
    if (decimal !== undefined)
        record.decimal = decimal
    return record
}

var vars = {
    "info": { "version": Qt.application.version },
    // The regulator settings take one decimal, as the wizard's fields show them.
    "data": [
        variable("rotation", 1, "bool", 1, "Ротация компрессорных блоков."),
        variable("Schema", 2000, "ushort", 1, "Schema"),
        variable("Type", 2001, "ushort", 0, "Тип управления электрическим нагревателем"),
        variable("PWM", 2002, "ushort", 0, "Период ШИМ, сек"),
        variable("Time1", 2003, "ushort", 0, "Время продувки теплообменника, сек"),
        variable("Time2", 2004, "ushort", 0, "Время прогрева теплообменника, сек"),
        variable("temp1", 2005, "ushort", 0, "Температура отработанного теплоносителя для дежурного режима"),
        variable("temp2", 2006, "ushort", 0, "Температура отработанного теплоносителя пусковая"),
        variable("temp3", 2007, "ushort", 0, "Температура отработанного теплоносителя аварийная, замерзания"),
        variable("Time3", 2008, "ushort", 0, "Время открытия воздушной заслонки, сек"),
        variable("Hyster", 2009, "ushort", 0, "Гистерезис фреонового охладителя, С"),
        variable("Param1", 2010, "ushort", 0, "Цикл включения/отключения компрессора фреонового охладителя, мин"),
        variable("Param2", 2011, "ushort", 0, "Точка регулировки температуры (tпрв/tкп)"),
        variable("Speed", 2012, "ushort", 0, "Максимальное количество скоростей вентилятора"),
        variable("Param3", 2013, "ushort", 0, "Автоматический режим управления производительностью вентилятора"),
        variable("MinSpeed", 2014, "ushort", 0, "Минимальная скорость вентилятора, %"),
        variable("MaxSpeed", 2015, "ushort", 0, "Максимальная скорость вентилятора , %"),
        variable("temp4", 2016, "ushort", 0, "Минимальное значение температуры воздуха в приточном канале"),
        variable("temp_out", 2017, "ushort", 0, "Температура наружного воздуха для перехода в режим «Нагревание»"),
        variable("temp6", 2018, "ushort", 0, "Температура наружного воздуха для перехода в режим «Охлаждение»"),
        variable("di", 2019, "float", 0, "Основной регулятор dI", 1),
        variable("dp", 2021, "float", 0, "Основной регулятор dP", 1),
        variable("Tqut", 2023, "float", 0, "Основной регулятор Tqut", 1),
        variable("Time4", 2025, "ushort", 0, "Время до защиты от переохлаждения в канале")
    ]
}

// Limits and defaults, the same wherever a variable occurs; temp4 and Speed are
// given per schema.
var limits = {
    "di": [5, 99, 25],
    "dp": [5, 99, 40],
    "Tqut": [1, 99, 6],
    "temp_out": [0, 18, 0],
    "temp6": [0, 40, 0],
    "Param3": [0, 1, 0],
    "Time1": [1, 99, 40],
    "Time2": [1, 99, 90],
    "temp1": [17, 99, 28],
    "temp2": [30, 99, 70],
    "temp3": [10, 99, 12],
    "PWM": [0, 99, 10],
    "MinSpeed": [1, 99, 30],
    "MaxSpeed": [1, 99, 90],
    "Param1": [1, 99, 4],
    "Hyster": [1, 10, 2]
}

function parameter(name, schemaLimits) {
    var l = (schemaLimits && schemaLimits[name]) || limits[name]
    return { "variable": name, "min": l[0], "max": l[1], "defval": l[2] }
}

function typeParameter(enumeration) {
    return { "variable": "Type", "defval": 1, "enumeration": enumeration }
}

function parameters(names, schemaLimits, first) {
    var list = first ? [first] : []
    for (var i = 0; i < names.length; ++i) {
        if (names[i] === "rotation")
            list.push({ "variable": "rotation", "defval": 0 })
        else
            list.push(parameter(names[i], schemaLimits))
    }
    return list
}

var sections = [
    { "value": 1, "text": "ШИМ. Одна секция" },
    { "value": 2, "text": "ШИМ и коммутируемая доп. ступень. Две секции" },
    { "value": 3, "text": "ШИМ и две коммутируемые доп. ступени. Три секции" },
    { "value": 4, "text": "ШИМ и три коммутируемые доп. ступени. Четыре секции" },
    { "value": 5, "text": "ШИМ и четыре коммутируемые доп. ступени. Пять секций" }
]

var electric = ["di", "dp", "Tqut", "temp_out", "Param3", "Time1", "temp4", "PWM", "Speed"]
var water = ["di", "dp", "Tqut", "temp_out", "Param3", "Time2", "temp2", "temp3", "temp1", "temp4",
             "Speed", "MinSpeed", "MaxSpeed"]
var compressor = ["Param1", "Hyster", "rotation"]

var smallUnit = { "temp4": [1, 18, 12], "Speed": [1, 3, 3] }
var smallUnitMoreSpeeds = { "temp4": [1, 18, 12], "Speed": [1, 7, 3] }
var largeUnit = { "temp4": [1, 99, 12], "Speed": [1, 7, 3] }

var waterDescription = [
    { "param": "Тип системы", "value": "П или ПВ" },
    { "param": "Тип теплообменника", "value": "Электрический" },
    { "param": "Кол-во ступеней нагревателя", "value": "1*ШИМ + 4*Контактор(5)" },
    { "param": "Тип управления двигателем", "value": "совмещенный П/В" },
    { "param": "Способ задания скорости", "value": "аналоговое (ПЧ/регулятор скорости)" }
]

var schemes = [
    {
        "name": "Приточно-вытяжная установка с электрическим теплообменником 1",
        "image": "schema1.png",
        "value": 1,
        "parameters": parameters(electric, smallUnit, typeParameter([
            sections[0],
            // This schema's second row has always begun with a blank.
            { "value": 2, "text": " ШИМ и коммутируемая доп. ступень. Две секции" }
        ]))
    },
    {
        "name": "Приточно-вытяжная установка с электрическим теплообменником 2",
        "image": "schema1.png",
        "value": 2,
        "parameters": parameters(electric.concat(["MinSpeed", "MaxSpeed"]), smallUnitMoreSpeeds,
                                 typeParameter(sections.slice(0, 5)))
    },
    {
        "name": "Приточно-вытяжная установка с электрическим теплообменником и фреоновым охладителем",
        "image": "schema3.png",
        "value": 3,
        "parameters": parameters(["di", "dp", "Tqut", "temp_out", "temp6", "Param3", "Time1", "temp4",
                                  "PWM", "Speed", "MinSpeed", "MaxSpeed"].concat(compressor),
                                 smallUnit, typeParameter(sections.slice(0, 3)))
    },
    {
        "name": "Приточно-вытяжная установка с жидкостным теплообменником",
        "image": "schema4.png",
        "value": 4,
        "parameters": parameters(water, largeUnit),
        "description": waterDescription
    },
    {
        "name": "Управление вентиляционным агрегатом с жидкостным теплообменником, фреоновым охладителем и преобразователем частоты ЭД вентилятора",
        "image": "schema5.png",
        "value": 5,
        "parameters": parameters(water.concat(compressor), largeUnit),
        "description": waterDescription
    },
    {
        "name": "Управление вентиляционным агрегатом с жидкостным теплообменником, жидкостным охладителем и преобразователем частоты ЭД вентилятора",
        "image": "schema6.png",
        "value": 6,
        "parameters": parameters(water.concat(compressor), largeUnit),
        "description": waterDescription
    }
]

function getListModel(parent) {
    var model = Qt.createQmlObject("import QtQuick; ListModel {}", parent,
                                   "logic.js -> function getModel(...)")
    for (var i = 0; i < schemes.length; ++i) {
        var s = schemes[i]
        model.append({
            "text": s.name,
            "parametersStr": s.parameters ? JSON.stringify(s.parameters) : "[]",
            "value": s.value,
            "image": s.image
        })
    }
    return model
}

// Editing kinds of a row: 0 yes/no, 1 whole number, 2 decimal number, 3 list.
function editKind(dataType, record) {
    if (dataType === 1)
        return 0
    if (dataType === 38 || dataType === 6)
        return 2
    if (record.enumeration !== undefined)
        return 3
    return 1
}

function editListModel(model, parametersStr) {
    model.clear()
    console.log("editListModel  -- " + parametersStr)
    var records = JSON.parse(parametersStr)
    for (var i = 0; i < records.length; ++i) {
        var record = records[i]
        var v = DATA.vars[record.variable]
        var range = v.getRangeValue()
        var value = Number(v.value)
        console.log("dsToListModel " + v.objectName + "  " + value)
        model.append({
            "variable": v.objectName,
            "val": value,
            "type": editKind(v.dataType, record),
            "name": v.getProperty("description"),
            "min": record.min !== undefined ? record.min : range.min,
            "max": record.max !== undefined ? record.max : range.max,
            "decimal": range.decimal,
            "defval": record.defval,
            "enumeration": record.enumeration !== undefined ? record.enumeration : []
        })
    }
}
