import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import "qrc:/Components"

// A choice of rows {text, value} for one variable. A value that matches no row shows
// no row and stays until the user picks one.
// A column, not a layout: a wrapped caption then keeps the height it shows.
Column {
    id: field

    property string caption
    property string variable
    property var rows: []
    property alias comboBox: box

    Layout.fillWidth: true
    spacing: 4

    Label {
        width: field.width
        text: field.caption
        wrapMode: Text.WordWrap
    }
    ComboBoxEx {
        id: box
        width: 200
        model: field.rows
        textRole: "text"
        valueRole: "value"
        onActivated: function(index) {
            var v = DATA.vars[field.variable]
            if (v && index >= 0 && index < field.rows.length)
                v.value = field.rows[index].value
        }
    }

    Component.onCompleted: {
        var v = DATA.vars[variable]
        var current = v ? Number(v.value) : NaN
        var found = -1
        for (var i = 0; i < rows.length; ++i) {
            if (rows[i].value === current) {
                found = i
                break
            }
        }
        box.currentIndex = found
    }
}
