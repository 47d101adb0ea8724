import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import "qrc:/logic.js" as JSL
import "qrc:/Components/entries.js" as Entries
import "qrc:/Components"
import "logic.js" as JSL_CFG
import "Components"

// The configuration of an HVAC controller as one list: a schema, its parameters in a
// table, and one write of the whole group. Forward shows only once this visit's read
// has succeeded, so the description's initial values never reach the controller.
ConfigForm {
    id: page

    property bool readDone: false
    property string currentUrl: "qrc:/Devices/ca734696f9b846c8a78ff37a5f91ae62/Config.qml"
    property string previosCaption: qsTr("<<< Назад")
    property bool previosVisible: true
    property string forwardCaption: qsTr("Записать >>>")
    property bool forwardVisible: readDone
    property bool forwardReplace: false
    // The opener names one; the page moves itself.
    property var forwardUrl
    property alias waitTimer: timer
    property var schemaModel: JSL_CFG.getListModel(page)
    property ListModel listModel: ListModel {}
    // What this page puts into the library's hook slots.
    readonly property var hooks: ({ "updateData": function() { page.updateData() }, "waitTimer": timer })

    function onActivated(direction) {
        if (!direction)
            return
        readDone = false
        JSL_CFG.readConfig(JSL, connection, parameters)
        timer.watch()
    }

    function onApply() {
        console.log("ConfigForm onApply()")
        var row = schemaModel.get(comboBoxSchema.currentIndex)
        var schemaVar = DATA.vars["Schema"]
        if (row && schemaVar)
            schemaVar.value = row.value
        listModelToDS(listModel)
    }

    function onForward() {
        console.log("ConfigForm onForward()")
        // An entry a field refuses holds the write until mended.
        if (Entries.heldBack(page))
            return true
        JSL.writeToDevice(["Config"])
        timer.watch()
        return true
    }

    function onPrevios() {
        console.log("ConfigForm onPrevios()")
        DATA.syncStop("modbus")
        return false
    }

    function updateData() {
        readDone = true
        var schemaVar = DATA.vars["Schema"]
        if (!schemaVar)
            return
        for (var i = 0; i < schemaModel.count; ++i) {
            if (schemaModel.get(i).value == schemaVar.value) {
                comboBoxSchema.currentIndex = i
                selectSchema(i)
                return
            }
        }
    }

    function selectSchema(index) {
        JSL_CFG.editListModel(listModel, schemaModel.get(index).parametersStr)
    }

    function listModelToDS(model) {
        for (var i = 0; i < model.count; ++i) {
            var row = model.get(i)
            var v = DATA.variable(row.variable)
            if (v)
                v.value = row.val
        }
    }

    function setDefaultValue(model) {
        for (var i = 0; i < model.count; ++i)
            model.setProperty(i, "val", model.get(i).defval)
        onApply()
        updateData()
    }

    comboBoxSchema.model: schemaModel
    comboBoxSchema.onActivated: function(index) { selectSchema(index) }
    picture.source: comboBoxSchema.currentIndex >= 0 && comboBoxSchema.currentIndex < schemaModel.count
                    ? Qt.resolvedUrl(schemaModel.get(comboBoxSchema.currentIndex).image) : ""
    listView.model: listModel
    listView.delegate: parameterRow
    defaultButton.onClicked: setDefaultValue(listModel)

    Component.onCompleted: JSL_CFG.enter(JSL, hooks)
    Component.onDestruction: JSL_CFG.leave(JSL, hooks)

    ExchangeTimer {
        id: timer
        onExpired: JSL.ui.previos()
    }

    Component {
        id: parameterRow

        RowLayout {
            id: row

            required property int index
            required property var model

            function store(value) {
                page.listModel.setProperty(index, "val", value)
            }

            width: ListView.view ? ListView.view.width : 0
            spacing: 20

            // At the top, beside the editor: its refusal reason makes the row taller under it.
            Label {
                Layout.preferredWidth: 300
                Layout.fillWidth: true
                Layout.minimumHeight: 32
                Layout.alignment: Qt.AlignTop
                verticalAlignment: Text.AlignVCenter
                wrapMode: Text.WordWrap
                text: row.model.name
            }
            Loader {
                id: editor
                Layout.alignment: Qt.AlignTop
                Layout.bottomMargin: editor.item && editor.item.reasonLine ? editor.item.reasonLine.room : 0
                sourceComponent: [checkEditor, spinEditor, decimalEditor, listEditor][row.model.type]
            }
            Item {
                Layout.preferredWidth: 20
            }

            Component {
                id: checkEditor
                CheckBox {
                    objectName: "editor"
                    implicitWidth: 100
                    checked: row.model.val !== 0
                    onToggled: row.store(checked ? 1 : 0)
                }
            }
            Component {
                id: spinEditor
                NumberSpinBox {
                    objectName: "editor"
                    entryName: row.model.name
                    implicitWidth: 200
                    from: row.model.min
                    to: row.model.max
                    value: row.model.val
                    onValueModified: row.store(value)
                }
            }
            Component {
                id: decimalEditor
                NumberField {
                    objectName: "editor"
                    entryName: row.model.name
                    implicitWidth: 200
                    text: Number(row.model.val).toFixed(row.model.decimal)
                    from: row.model.min
                    to: row.model.max
                    decimals: row.model.decimal
                    onEntered: function (value) {
                        row.store(value)
                        // What was typed ("7") shows in the row's format ("7.0").
                        text = Number(row.model.val).toFixed(row.model.decimal)
                    }
                }
            }
            Component {
                id: listEditor
                ComboBoxEx {
                    id: box
                    objectName: "editor"
                    implicitWidth: 400
                    model: row.model.enumeration
                    textRole: "text"
                    onActivated: function(index) { row.store(row.model.enumeration.get(index).value) }
                    Component.onCompleted: {
                        var list = row.model.enumeration
                        for (var i = 0; i < list.count; ++i) {
                            if (list.get(i).value === row.model.val) {
                                box.currentIndex = i
                                return
                            }
                        }
                    }
                }
            }
        }
    }
}
