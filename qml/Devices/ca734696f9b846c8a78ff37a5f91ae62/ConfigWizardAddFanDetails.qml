import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import "Components"
import "qrc:/Components/entries.js" as Entries

// The supply fan. A small electric unit drives at most three speeds, and with two
// heater sections it has no speed range either.
WizardPage {
    id: page

    readonly property bool electric: wizard.heaters.choosed === 0

    function onActivated() {
        wizard.initStep("fans")
    }

    function onPrevios() {
        wizard.fans.choosed = -1
        return false
    }

    // An entry a field refuses holds Forward until mended: the wizard writes what it holds.
    function onForward() {
        if (Entries.heldBack(page))
            return true
        wizard.fans.chooseSelected()
        return false
    }

    currentUrl: "qrc:/Devices/ca734696f9b846c8a78ff37a5f91ae62/ConfigWizardAddFanDetails.qml"
    forwardUrl: "qrc:/Devices/ca734696f9b846c8a78ff37a5f91ae62/ConfigWizardAddDetails.qml"

    WizardCaption {
        text: "Вентилятор"
    }

    StackLayout {
        Layout.fillWidth: true
        currentIndex: page.wizard.fans.selected

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 12

            WizardSpinField {
                objectName: "speed"
                caption: qsTr("Максимальное количество скоростей вентилятора")
                variable: "Speed"
                from: 1
                to: page.electric && page.wizard.pwms.limit < 5 ? 3 : 7
                value: 3
            }
            WizardSpinField {
                objectName: "minSpeed"
                caption: qsTr("Минимальная скорость вентилятора, %")
                variable: "MinSpeed"
                from: 1; to: 99; value: 30
                visible: !(page.electric && page.wizard.pwms.limit === 2)
            }
            WizardSpinField {
                objectName: "maxSpeed"
                caption: qsTr("Максимальная скорость вентилятора, %")
                variable: "MaxSpeed"
                from: 1; to: 99; value: 90
                visible: !(page.electric && page.wizard.pwms.limit === 2)
            }
            WizardChoiceField {
                caption: qsTr("Автоматический режим управления производительностью вентилятора")
                variable: "Param3"
                rows: [{ "text": qsTr("Нет"), "value": 0 }, { "text": qsTr("Да"), "value": 1 }]
            }
        }
    }
}
