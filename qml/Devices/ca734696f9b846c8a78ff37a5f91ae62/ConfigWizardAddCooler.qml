import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import "Components"

// The cooler kind; after the electric heater there is no liquid cooler.
WizardPage {
    id: page

    function onActivated() {
        wizard.initStep("coolers")
    }

    function onPrevios() {
        wizard.coolers.choosed = -1
        wizard.coolers.selected = -1
        return false
    }

    function onForward() {
        wizard.coolers.chooseSelected()
        return false
    }

    currentUrl: "qrc:/Devices/ca734696f9b846c8a78ff37a5f91ae62/ConfigWizardAddCooler.qml"
    forwardUrl: wizard.coolers.selected === 0
                ? "qrc:/Devices/ca734696f9b846c8a78ff37a5f91ae62/ConfigWizardAddFanDetails.qml"
                : "qrc:/Devices/ca734696f9b846c8a78ff37a5f91ae62/ConfigWizardAddCoolerDetails.qml"

    WizardCaption {
        text: qsTr("Выберите тип охладителя")
    }

    Repeater {
        model: page.wizard.coolers

        RadioButton {
            required property int index
            required property string name
            text: name
            visible: !(index === 2 && page.wizard.heaters.choosed === 0)
            checked: page.wizard.coolers.selected === index
            onClicked: page.wizard.coolers.selected = index
        }
    }

    Label {
        Layout.fillWidth: true
        textFormat: Text.MarkdownText
        wrapMode: Text.WordWrap
        text: qsTr("---

### Что выбрать?

- **Жидкостный охладитель** подойдёт для крупных объектов с центральной системой холодоснабжения, где важна экономичность эксплуатации.
- **Фреоновый охладитель** подойдёт для небольших и средних систем, где важны автономность и быстрое охлаждение.

---

### Сравнение жидкостных и фреоновых охладителей

| **Параметр** | **Жидкостной охладитель** | **Фреоновый охладитель** |
|---|---|---|
| **Источник охлаждения** | Холодная вода или жидкость | Фреон (хладагент) |
| **Стоимость установки** | Высокая | Очень высокая |
| **Эксплуатационные расходы** | Низкие (дешевая охлажденная жидкость) | Высокие (энергопотребление компрессора) |
| **Мощность** | Высокая | Ограниченная |
| **Скорость охлаждения** | Медленнее | Быстро |
| **Сложность монтажа** | Сложно (подключение к системе охлаждения) | Проще (автономная система) |
| **Обслуживание** | Регулярное (чистка теплообменника) | Регулярное (проверка хладагента) |
| **Применение** | Крупные системы | Небольшие и средние системы |

---
")
    }

    Label {
        Layout.fillWidth: true
        textFormat: Text.MarkdownText
        wrapMode: Text.WordWrap
        text: page.wizard.coolers.get(Math.max(0, page.wizard.coolers.selected)).description
    }
}
