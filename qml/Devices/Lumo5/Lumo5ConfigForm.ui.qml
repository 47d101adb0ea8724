import QtQuick
import "qrc:/devices.js" as DEVICES
import "../Common"

CalibrationForm {
    id: form

    property alias page: form
    property alias dac1: row1.text
    property alias dac2: row2.text
    property alias dac3: row3.text
    property var parameters

    // In an expression qsTr looks under "Lumo5ConfigForm", not under the catalogue's "Lumo5ConfigForm.ui".
    title: qsTranslate("Lumo5ConfigForm.ui", "Калибровка 10 вольт:") + (parameters && DEVICES.devices[String(parameters.hwType)]
                                           ? DEVICES.devices[String(parameters.hwType)].caption : "")
    instruction: qsTr("Измерьте значение напряжение на выходах, введите в соответствующие поля и нажмите кнопку \"Далее >>>\"")
    rows: [row1, row2, row3]

    VoltageRow { id: row1; label: qsTr("Выход 1"); text: "10" }
    VoltageRow { id: row2; label: qsTr("Выход 2"); text: "10" }
    VoltageRow { id: row3; label: qsTr("Выход 3"); text: "10" }
}
