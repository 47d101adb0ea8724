import QtQml
import "calibration.js" as Calibration

// What the user is told when he leaves a calibration whose outputs may still be driven:
// that they stay so, and how it ends. `library`: the set's, whose end function (when it
// has one) switches calibration off on the last page.
QtObject {
    property var library
    readonly property bool endsOnLastPage: !!library && typeof library.endCalibration === "function"
    readonly property string text: endsOnLastPage
        ? qsTr("Выходы устройства остаются в режиме калибровки и выдают напряжение. Калибровка завершается на её последней странице: любая из кнопок этой страницы выключает режим калибровки. Иначе напряжение с выходов снимет только отключение питания устройства.")
        : qsTr("Выходы устройства остаются в режиме калибровки и выдают напряжение. Эта программа не выключает режим калибровки этого устройства: напряжение с выходов снимет отключение его питания.")

    // The text while the outputs may be driven, else nothing: what closing the window asks about.
    function closeWarning() {
        return Calibration.outputsDriven() ? text : ""
    }
}
