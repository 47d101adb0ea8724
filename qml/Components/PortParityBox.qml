import QtQuick

// The serial port parities; the value is the port's own code for each.
ComboBoxEx {
    textRole: "text"
    valueRole: "value"
    model: ListModel {
        ListElement { text: qsTr("Нет"); value: 0 }
        ListElement { text: qsTr("Нечет"); value: 3 }
        ListElement { text: qsTr("Чет"); value: 2 }
    }
}
