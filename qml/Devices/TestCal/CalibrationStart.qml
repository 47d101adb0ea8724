import QtQuick
import "qrc:/Devices/TestCal/logic.js" as JSL_TestCal
import "../Common"

CalibrationStartPage {
    currentUrl: "qrc:/Devices/TestCal/CalibrationStart.qml"
    previosCaption: qsTr("<<< Назад")
    forwardCaption: qsTr("Калибровка >>>")
    title: qsTr("Калибровка Тестера-Калибратора")
    // Its later pages need no parameters.
    forwardParams: ({})
    library: JSL_TestCal
    configUrl: "qrc:/Devices/TestCal/TestCalConfig.qml"
    logName: "TestCal CalibrationStart"
    texts: [qsTr("Перед калибровкой загрузите в контроллер стандартный проект на предыдущей странице. При запуске калибровки её предыдущие коэффициенты будут сброшены на значение по умолчанию."),
            qsTr("Внимание!!!! \n В процессе калибровки все аналоговые выходы будут выдавать напряжение около 10 вольт.  Убедитесь что никакие исполнительные механизмы не подключены к этим выходам.")]
    errorTexts: ({ "title": qsTr("Внимание"), "msgTitle": qsTr("Ошибка"),
                   "failed": qsTr("Не удалось записать параметры для калибровки"), "previos": qsTr("<<< Назад") })
}
