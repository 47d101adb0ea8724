import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Brantel

// The chooser of the interface language.
VComboBox {
    id: control

    property string iconRole: "source"

    caption: qsTr("Язык")
    acceptText: qsTr("Установить")
    textRole: "key"

    model: ListModel {
        ListElement { language: "ru"; key: qsTr("Русский"); source: "qrc:/vcontrol/resources/SVG/flags/4x3/ru.svg" }
        ListElement { language: "en"; key: qsTr("English"); source: "qrc:/vcontrol/resources/SVG/flags/4x3/gb.svg" }
    }

    // Follows the application's language: the whole code first, then its part before "-" or "_".
    currentIndex: {
        const language = APPLICATION.language
        const base = language.split(/[-_]/)[0]
        for (let i = 0; i < control.model.count; ++i) {
            const code = control.model.get(i).language
            if (code === language || code === base)
                return i
        }
        return 0
    }

    onActivated: function(index) {
        const language = control.model.get(index).language
        console.log("language chosen:", language, control.model.get(index).key)
        if (app.cloud.personalization)
            app.cloud.setPersonalization("ui.language", language)
        else
            APPLICATION.language = language
    }

    contentItem: Text {
        property bool mayElide: true
        leftPadding: 64
        rightPadding: control.indicator.width + control.spacing + control.rightPadding
        text: control.displayText
        font: control.font
        color: "white"
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight

        Image {
            objectName: "fieldFlag"
            x: 8
            anchors.verticalCenter: parent.verticalCenter
            width: 40
            height: 40
            fillMode: Image.PreserveAspectFit
            source: control.currentIndex >= 0 && control.currentIndex < control.model.count
                    ? control.model.get(control.currentIndex)[control.iconRole] : ""
        }
    }

    delegate: VCheckBox {
        id: row

        required property var model
        required property int index
        readonly property bool highlighted: control.highlightedIndex === row.index

        width: ListView.view ? ListView.view.width : 0
        height: 56
        padding: 8
        spacing: 8
        font: control.font
        text: row.model[control.textRole]
        checked: row.highlighted

        indicator: Control {
            x: 0
            y: 0
            width: row.height
            height: row.height
            padding: row.padding

            contentItem: Image {
                source: row.model[control.iconRole]
                fillMode: Image.PreserveAspectFit
                opacity: row.checked ? 1 : 0.5
            }

            MouseArea {
                objectName: "indicatorArea"
                anchors.fill: parent
                z: 1
                onClicked: row.indicatorClicked()
            }
        }

        contentItem: Label {
            text: row.text
            font: row.font
            visible: row.text !== ""
            color: row.enabled && row.checked ? "white" : "#929292"
            wrapMode: Text.Wrap
            verticalAlignment: Text.AlignVCenter
            horizontalAlignment: Text.AlignLeft
            leftPadding: row.indicator.width + row.spacing
        }

        background: Rectangle {
            color: "white"
            opacity: row.highlighted ? 0.1 : 0
            Behavior on opacity { NumberAnimation { duration: 150 } }
        }

        onIndicatorClicked: row.clicked()
    }
}
