import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// The sensitivity of the panel keys: settings.device.keyboard.sens0 ... sens4.
ColumnLayout {
    id: block

    property var document
    property string context: "configuration"
    readonly property var captions: [qsTranslate(block.context, "Чувствительность клавиши \"Вкл\""),
                                     qsTranslate(block.context, "Чувствительность клавиши \"Таймер\""),
                                     qsTranslate(block.context, "Чувствительность клавиши \"Скорость\""),
                                     qsTranslate(block.context, "Чувствительность клавиши \"Вверх\""),
                                     qsTranslate(block.context, "Чувствительность клавиши \"Вниз\"")]

    function keyValue(i) {
        return Math.floor(keys.itemAt(i).slider.value)
    }

    function largest() {
        var m = 0
        for (var i = 0; i < 5; i++)
            m = Math.max(m, keyValue(i))
        return m
    }

    // The common slider moves every key by the same amount; a key stops at 0 or 100.
    function moveAll(target) {
        var delta = Math.floor(target) - largest()
        for (var i = 0; i < 5; i++) {
            var s = keys.itemAt(i).slider
            s.value = Math.min(100, Math.max(0, keyValue(i) + delta))
        }
        if (!common.pressed)
            common.value = largest()
    }

    spacing: 6

    BlockHeading {
        Layout.fillWidth: true
        text: qsTranslate(block.context, "Клавиатура")
    }

    Label { text: qsTranslate(block.context, "Чувствительность всех клавиш") }
    Slider {
        id: common
        objectName: "sensAll"
        Layout.fillWidth: true
        from: 0
        to: 100
        stepSize: 1
        // Acting on moves only: a value change from the keys would feed back into them.
        onMoved: block.moveAll(value)
    }

    Repeater {
        id: keys
        model: 5
        delegate: ColumnLayout {
            property alias slider: slider
            Layout.fillWidth: true
            Label { text: block.captions[index] }
            Slider {
                id: slider
                objectName: "sens" + index
                Layout.fillWidth: true
                from: 0
                to: 100
                stepSize: index === 0 ? 0 : 1
                property bool ready: false
                Component.onCompleted: {
                    var v = block.document.device.keyboard["sens" + index]
                    value = v !== undefined ? v : 0
                    ready = true
                }
                onValueChanged: {
                    if (!ready)
                        return
                    block.document.device.keyboard["sens" + index] = Math.floor(value)
                    if (!common.pressed)
                        common.value = block.largest()
                }
            }
        }
    }

    Component.onCompleted: common.value = largest()
}
