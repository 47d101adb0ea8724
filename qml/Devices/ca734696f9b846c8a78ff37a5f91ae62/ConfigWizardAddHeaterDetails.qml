import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import "qrc:/Components"
import "Components"
import "qrc:/Components/entries.js" as Entries

// The chosen heater's settings. Both sections are built whatever the heater, so the
// two lists of the electric section act on entry even under the water heater.
WizardPage {
    id: page

    readonly property int heater: wizard.heaters.selected
    property alias sectionLimit: limitBox
    property alias sectionType: typeBox

    function onActivated() {
        wizard.setStep("heaters")
    }

    function onPrevios() {
        wizard.heaters.choosed = -1
        return false
    }

    // An entry a field refuses holds Forward until mended: the wizard writes what it holds.
    function onForward() {
        if (Entries.heldBack(page))
            return true
        wizard.heaters.chooseSelected()
        return false
    }

    // Five sections leave no cooler; two leave none either, three leave it to the user.
    function applyLimit(limit) {
        wizard.pwms.limit = limit
        var cooler = limit === 3 ? -1 : 0
        wizard.coolers.selected = cooler
        wizard.coolers.choosed = cooler
    }

    // The section type shown is what goes into Type.
    function storeType() {
        var rows = typeBox.model
        var index = typeBox.currentIndex
        if (index < 0 || index >= rows.length)
            return
        var type = DATA.vars["Type"]
        if (type)
            type.value = rows[index].value
        wizard.pwms.choosed = rows[index].value
    }

    currentUrl: "qrc:/Devices/ca734696f9b846c8a78ff37a5f91ae62/ConfigWizardAddHeaterDetails.qml"
    forwardUrl: limitBox.currentValue === 5
                ? "qrc:/Devices/ca734696f9b846c8a78ff37a5f91ae62/ConfigWizardAddFanDetails.qml"
                : "qrc:/Devices/ca734696f9b846c8a78ff37a5f91ae62/ConfigWizardAddCooler.qml"

    Component.onCompleted: {
        applyLimit(limitBox.model[limitBox.currentIndex].value)
        var type = DATA.vars["Type"]
        var current = type ? Number(type.value) : NaN
        var rows = typeBox.model
        var found = 0
        for (var i = 0; i < rows.length; ++i) {
            if (rows[i].value === current) {
                found = i
                break
            }
        }
        typeBox.currentIndex = found
        storeType()
    }

    WizardCaption {
        text: qsTr("%1 теплообменник").arg(page.heater >= 0 ? page.wizard.heaters.get(page.heater).name : "")
    }

    WizardSpinField {
        caption: qsTr("Температура наружного воздуха для перехода в режим «Нагревание»")
        variable: "temp_out"
        from: 0; to: 18; value: 0
    }

    ColumnLayout {
        objectName: "electricSection"
        visible: page.heater === 0
        Layout.fillWidth: true
        spacing: 12

        Column {
            id: limitField
            Layout.fillWidth: true
            spacing: 4
            Label {
                width: limitField.width
                text: qsTr("Максимум секций ШИМ")
                wrapMode: Text.WordWrap
            }
            ComboBoxEx {
                id: limitBox
                width: 200
                model: [{ "text": qsTr("Две"), "value": 2 },
                        { "text": qsTr("Три"), "value": 3 },
                        { "text": qsTr("Пять"), "value": 5 }]
                textRole: "text"
                valueRole: "value"
                currentIndex: 1
                onActivated: function(index) {
                    page.applyLimit(model[index].value)
                    // The list of section types has been rebuilt for the new limit.
                    typeBox.currentIndex = 0
                    page.storeType()
                }
            }
        }

        Column {
            id: typeField
            Layout.fillWidth: true
            spacing: 4
            Label {
                width: typeField.width
                text: qsTr("Тип управления электрическим нагревателем")
                wrapMode: Text.WordWrap
            }
            ComboBoxEx {
                id: typeBox
                width: Math.min(520, typeField.width)
                model: page.wizard.pwms.slice()
                textRole: "text"
                valueRole: "value"
                onActivated: page.storeType()
            }
        }

        WizardSpinField {
            caption: qsTr("Период ШИМ, сек")
            variable: "PWM"
            from: 0; to: 99; value: 10
        }
        WizardSpinField {
            caption: qsTr("Время продувки теплообменника, сек")
            variable: "Time1"
            from: 1; to: 99; value: 40
        }
    }

    ColumnLayout {
        objectName: "waterSection"
        visible: page.heater === 1
        Layout.fillWidth: true
        spacing: 12

        WizardSpinField {
            caption: qsTr("Время прогрева теплообменника, сек")
            variable: "Time2"
            from: 1; to: 99; value: 90
        }
        WizardSpinField {
            caption: qsTr("Температура отработанного теплоносителя для дежурного режима")
            variable: "temp1"
            from: 17; to: 99; value: 28
        }
        WizardSpinField {
            caption: qsTr("Температура отработанного теплоносителя пусковая")
            variable: "temp2"
            from: 30; to: 99; value: 70
        }
        WizardSpinField {
            caption: qsTr("Температура отработанного теплоносителя аварийная, замерзания")
            variable: "temp3"
            from: 10; to: 99; value: 12
        }
    }
}
