import QtQuick
import "qrc:/devices.js" as DEVICES
import "../Common"

CalibrationForm {
    id: form

    property alias page: form
    property alias dac1: row1.text
    property alias dac2: row2.text
    property var parameters

    // In an expression qsTr looks under "BremoConfigForm", not under the catalogue's "BremoConfigForm.ui".
    title: qsTranslate("BremoConfigForm.ui", "Калибровка ") + (parameters && DEVICES.devices[String(parameters.hwType)]
                                  ? DEVICES.devices[String(parameters.hwType)].caption : "")
    instruction: "Измерьте значение напряжение на выходах, введите в соответствующие поля и нажмите кнопку \"Далее >>>\". Введенное значение не должно отличаться более чем на 20% от предельного."
    rows: [row1, row2]

    VoltageRow { id: row1; label: "Выход 1"; text: "10"; minVolt: 4; maxVolt: 25 }
    VoltageRow { id: row2; label: "Выход 2"; text: "10"; minVolt: 4; maxVolt: 25 }
}
