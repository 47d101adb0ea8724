import QtQuick
import "qrc:/devices.js" as DEVICES
import "../Common"

CalibrationForm {
    id: form

    property alias page: form
    property alias dac3: row3.text
    property var parameters

    // In an expression qsTr looks under "Lumo5Config5VForm", not under the catalogue's "Lumo5Config5VForm.ui".
    title: qsTranslate("Lumo5Config5VForm.ui", "Калибровка 5 вольт:") + (parameters && DEVICES.devices[String(parameters.hwType)]
                                          ? DEVICES.devices[String(parameters.hwType)].caption : "")
    instruction: qsTr("Измерьте значение напряжение на выходе, введите в соответствующее поле и нажмите кнопку \"Далее >>>\"")
    rows: [row3]

    VoltageRow { id: row3; label: qsTr("Выход 3"); text: "5"; minVolt: 4; maxVolt: 6 }
}
