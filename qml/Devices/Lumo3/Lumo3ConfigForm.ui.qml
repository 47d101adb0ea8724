import QtQuick
import "qrc:/devices.js" as DEVICES
import "../Common"

CalibrationForm {
    property alias page: form
    property alias dac1: row1.text
    property alias dac2: row2.text
    property var parameters

    id: form
    // In an expression qsTr looks under "Lumo3ConfigForm", not under the catalogue's "Lumo3ConfigForm.ui".
    title: qsTranslate("Lumo3ConfigForm.ui", "Калибровка ") + (parameters && DEVICES.devices[String(parameters.hwType)]
                                  ? DEVICES.devices[String(parameters.hwType)].caption : "")
    instruction: "Измерьте значение напряжение на выходах, введите в соответствующие поля и нажмите кнопку \"Далее >>>\""
    rows: [row1, row2]

    VoltageRow { id: row1; label: "Выход 1"; text: "10" }
    VoltageRow { id: row2; label: "Выход 2"; text: "10" }
}
