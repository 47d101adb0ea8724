import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import "Components"
import "qrc:/Components/entries.js" as Entries

// The chosen cooler's settings.
WizardPage {
    id: page

    readonly property int cooler: wizard.coolers.selected

    function onActivated() {
        wizard.setStep("coolers")
    }

    function onPrevios() {
        wizard.coolers.choosed = -1
        return false
    }

    // An entry a field refuses holds Forward until mended: the wizard writes what it holds.
    function onForward() {
        if (Entries.heldBack(page))
            return true
        wizard.coolers.chooseSelected()
        return false
    }

    currentUrl: "qrc:/Devices/ca734696f9b846c8a78ff37a5f91ae62/ConfigWizardAddCoolerDetails.qml"
    forwardUrl: "qrc:/Devices/ca734696f9b846c8a78ff37a5f91ae62/ConfigWizardAddFanDetails.qml"

    WizardCaption {
        text: qsTr("%1 охладитель").arg(page.cooler >= 0 ? page.wizard.coolers.get(page.cooler).name : "")
    }

    WizardChoiceField {
        caption: qsTr("Ротация компрессорных блоков")
        variable: "rotation"
        rows: [{ "text": qsTr("Нет"), "value": 0 }, { "text": qsTr("Да"), "value": 1 }]
        visible: page.cooler > 0
    }
    WizardSpinField {
        caption: qsTr("Гистерезис охладителя, С")
        variable: "Hyster"
        from: 1; to: 10; value: 2
        visible: page.cooler > 0
    }
    WizardSpinField {
        caption: qsTr("Цикл включения/отключения компрессора фреонового охладителя, мин")
        variable: "Param1"
        from: 1; to: 99; value: 4
        visible: page.cooler > 0
    }
    WizardSpinField {
        caption: qsTr("Температура наружного воздуха для перехода в режим «Охлаждение»")
        variable: "temp6"
        from: 0; to: 40; value: 0
        visible: page.cooler === 1 && page.wizard.heaters.choosed === 0
    }
}
