import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import "Components"
import "qrc:/Components/entries.js" as Entries

// The unit's regulator settings.
WizardPage {
    id: page

    function onActivated() {
        wizard.initStep("details")
    }

    // An entry a field refuses holds Forward until mended: the wizard writes what it holds.
    function onForward() {
        return Entries.heldBack(page)
    }

    currentUrl: "qrc:/Devices/ca734696f9b846c8a78ff37a5f91ae62/ConfigWizardAddDetails.qml"
    forwardUrl: "qrc:/Devices/ca734696f9b846c8a78ff37a5f91ae62/ConfigWizardFinal.qml"

    WizardCaption {
        text: "Параметры установки"
    }

    WizardSpinField {
        caption: qsTr("Минимальное значение температуры воздуха в приточном канале")
        variable: "temp4"
        from: 1; to: 18; value: 12
    }
    WizardDecimalField {
        objectName: "di"
        caption: qsTr("Основной регулятор dI")
        variable: "di"
        from: 5; to: 99; value: 25
    }
    WizardDecimalField {
        objectName: "dp"
        caption: qsTr("Основной регулятор dP")
        variable: "dp"
        from: 5; to: 99; value: 40
    }
    WizardDecimalField {
        objectName: "Tqut"
        caption: qsTr("Основной регулятор Tqut")
        variable: "Tqut"
        from: 1; to: 99; value: 6
    }
}
