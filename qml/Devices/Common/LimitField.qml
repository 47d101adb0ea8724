import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import "iomodule.js" as IoModule

// One bound of an input row's scaling. Input bounds are held within the type's range.
TextField {
    id: field

    property Item rowItem
    property string role
    property bool clamped: false

    // The stored bound, or blank where the input's type has none to show.
    function shown() {
        return rowItem.rules.overlay ? "" : String(IoModule.round4(rowItem.model[role]))
    }

    objectName: "field" + role
    Layout.preferredWidth: 120
    selectByMouse: true
    text: shown()
    validator: DoubleValidator { locale: "C"; notation: DoubleValidator.StandardNotation }
    onEditingFinished: {
        var v = parseFloat(text)
        if (!isFinite(v))
            return
        if (clamped)
            v = IoModule.clampInput(v, rowItem.uin)
        rowItem.model[role] = v
        // The field follows the stored value again, and so a later change of type too.
        text = Qt.binding(shown)
    }
}
