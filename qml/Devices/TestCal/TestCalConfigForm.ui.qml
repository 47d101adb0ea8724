import QtQuick
import "../Common"

CalibrationForm {
    id: form

    property alias page: form
    property alias dac1: row1.text
    property alias dac2: row2.text
    property alias dac3: row3.text
    property alias dac4: row4.text

    title: qsTr("Калибровка Тестера-Калибратора")
    instruction: "Измерьте значение напряжение на выходах, введите в соответствующие поля и нажмите кнопку \"Далее >>>\""
    rows: [row1, row2, row3, row4]

    VoltageRow { id: row1; label: "Выход 1"; text: "10"; keepFocus: true }
    VoltageRow { id: row2; label: "Выход 2"; text: "10"; keepFocus: true }
    VoltageRow { id: row3; label: "Выход 3"; text: "10"; keepFocus: true }
    VoltageRow { id: row4; label: "Выход 4"; text: "10"; keepFocus: true }
}
