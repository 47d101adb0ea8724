import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import "qrc:/Devices/Selmo/logic.js" as JSL_Selmo

// One bound of an input row's scaling. Input bounds are held within the type's range.
TextField {
    id: field

    property Item rowItem
    property string role
    property bool clamped: false

    objectName: "field" + role
    Layout.preferredWidth: 120
    selectByMouse: true
    text: rowItem.rules.overlay ? "" : String(JSL_Selmo.round4(rowItem.model[role]))
    validator: DoubleValidator { locale: "C"; notation: DoubleValidator.StandardNotation }
    onEditingFinished: {
        var v = parseFloat(text)
        if (!isFinite(v))
            return
        if (clamped) {
            var r = rowItem.bounds()
            if (r.min !== undefined && v < r.min)
                v = r.min
            if (r.max !== undefined && v > r.max)
                v = r.max
        }
        rowItem.model[role] = v
        text = String(v)
    }
}
