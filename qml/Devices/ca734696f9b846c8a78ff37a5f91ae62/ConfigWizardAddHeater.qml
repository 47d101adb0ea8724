import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import "Components"

// The heater kind.
WizardPage {
    id: page

    function onActivated() {
        wizard.initStep("heaters")
    }

    function onPrevios() {
        wizard.heaters.choosed = -1
        wizard.heaters.selected = -1
        return false
    }

    currentUrl: "qrc:/Devices/ca734696f9b846c8a78ff37a5f91ae62/ConfigWizardAddHeater.qml"
    forwardUrl: "qrc:/Devices/ca734696f9b846c8a78ff37a5f91ae62/ConfigWizardAddHeaterDetails.qml"

    WizardCaption {
        text: qsTr("Выберите тип теплообменника")
    }

    Repeater {
        model: page.wizard.heaters

        RadioButton {
            required property int index
            required property string name
            text: name
            checked: page.wizard.heaters.selected === index
            onClicked: page.wizard.heaters.selected = index
        }
    }

    Label {
        Layout.fillWidth: true
        textFormat: Text.MarkdownText
        wrapMode: Text.WordWrap
        text: qsTr("---

### Что выбрать?

- **Электрический нагреватель** подойдёт для небольшой системы, когда нет доступа к горячей воде или нужно простое и быстрое решение.
- **Водяной нагреватель** подойдёт для крупных объектов с центральным отоплением, где важна экономичность эксплуатации.

---

### Сравнение электрических и водяных нагревателей

| **Параметр** | **Электрический нагреватель** | **Водяной нагреватель** |
|---|---|---|
| **Источник энергии** | Электричество | Горячая вода (отопление) |
| **Стоимость установки** | Низкая | Высокая |
| **Эксплуатационные расходы** | Высокие (дорогое электричество) | Низкие (дешевая горячая вода) |
| **Мощность** | Ограниченная | Высокая |
| **Скорость нагрева** | Быстро | Медленнее |
| **Сложность монтажа** | Просто | Сложно (подключение к отоплению) |
| **Обслуживание** | Минимальное | Регулярное (чистка теплообменника) |
| **Применение** | Небольшие системы | Крупные системы |

---
")
    }

    Label {
        Layout.fillWidth: true
        textFormat: Text.MarkdownText
        wrapMode: Text.WordWrap
        text: page.wizard.heaters.get(Math.max(0, page.wizard.heaters.selected)).description
    }
}
