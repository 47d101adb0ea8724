import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import "qrc:/Components"
import "iomodule.js" as IoModule

// One bound of an input row's scaling. An input bound beyond the type's range is refused,
// with the range as the reason; output bounds take any number a float register holds.
NumberField {
    id: field

    property Item rowItem
    property string role
    property bool inputBound: false
    readonly property var range: inputBound ? IoModule.inputRange(rowItem.uin) : ({})

    // The stored bound, or blank where the input's type has none to show.
    function shown() {
        return rowItem.rules.overlay ? "" : String(IoModule.round4(rowItem.model[role]))
    }

    objectName: "field" + role
    entryName: rowItem.model.Pubname + " — " + (inputBound ? qsTr("Входной интервал") : qsTr("Выходной интервал"))
               + ", " + (role.charAt(1) === "0" ? qsTr("Мин") : qsTr("Макс"))
    Layout.preferredWidth: 120
    from: range.min !== undefined ? range.min : -IoModule.floatMax
    to: range.max !== undefined ? range.max : IoModule.floatMax
    text: shown()
    onEntered: function (value) {
        rowItem.model[role] = value
        // The field follows the stored value again, and so a later change of type too.
        text = Qt.binding(shown)
    }
}
