import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Universal

// Asks for several values one step at a time and hands them to a callback.
Popup {
    id: popup

    property var confirmCallback
    property string confirmText: ""
    property string nextText: qsTr("Далее >>>")
    property var cancelCallback
    property int maxButtonWidth: 1
    property int maxButtonHeight: 1
    // Height the on-screen keyboard takes; tests set it, since no desktop has such a keyboard.
    property int keyboardHeightOverride: -1
    readonly property int keyboardHeight: {
        if (keyboardHeightOverride >= 0)
            return keyboardHeightOverride
        var r = Qt.inputMethod.keyboardRectangle
        var bottom = r.y + r.height
        return (r.height > 0 && bottom > 0) ? Math.floor(window.height * r.height / bottom) : 0
    }
    readonly property int availableScreenHeight: window.height - keyboardHeight
    readonly property bool compact: availableScreenHeight < 264
    property bool escapeClosing: true
    property int currentStep: -1
    readonly property bool lastStep: currentStep === input.count - 1
    property alias input: input
    property alias titleText: titleLabel.text

    function openEx(args) {
        escapeClosing = true
        confirmText = args.confirm.text
        confirmCallback = args.confirm.callback
        // The button's own implicit width follows its text only at the next polish.
        var widths = []
        var captions = [nextText, confirmText, args.cancel.text]
        for (var i = 0; i < captions.length; i++) {
            captionMetrics.text = captions[i]
            widths.push(Math.max(cancelButton.implicitBackgroundWidth,
                                 Math.ceil(captionMetrics.advanceWidth) + cancelButton.leftPadding + cancelButton.rightPadding))
        }
        cancelButton.text = args.cancel.text
        maxButtonWidth = Math.max.apply(Math, widths)
        maxButtonHeight = Math.max(cancelButton.implicitHeight, confirmButton.implicitHeight)
        cancelCallback = args.cancel.callback
        titleLabel.text = args.title
        input.clear()
        for (var j = 0; j < args.input.length; j++)
            input.append(args.input[j])
        currentStep = -1
        open()
        // The first field takes the focus only once the popup stands open.
        Qt.callLater(function() { popup.currentStep = 0 })
        if (typeof INFO !== "undefined" && INFO && typeof INFO.vibrate === "function")
            INFO.vibrate(20)
    }

    function confirm() {
        if (currentStep < 0 || currentStep >= input.count)
            return
        var step = input.get(currentStep)
        var value = step.value
        if (step.required && !(value !== undefined && value !== null && value.length > 0)) {
            var item = stepRepeater.itemAt(currentStep)
            if (item)
                item.warn()
            return
        }
        if (!lastStep) {
            currentStep++
            return
        }
        var result = []
        for (var i = 0; i < input.count; i++)
            result.push(input.get(i).value)
        if (typeof confirmCallback === "function")
            confirmCallback(result)
        escapeClosing = false
        close()
        currentStep = 0
    }

    function cancel() {
        if (typeof cancelCallback === "function")
            cancelCallback()
        escapeClosing = false
        close()
        currentStep = 0
    }

    x: Math.round((window.width - width) / 2 - (parent ? parent.mapToItem(null, 0, 0).x : 0))
    y: -48
    width: compact ? window.width - 32 : window.width * 3 / 4
    height: compact ? 100 : 248
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    padding: 0

    onClosed: {
        if (escapeClosing && typeof cancelCallback === "function")
            cancelCallback()
        escapeClosing = true
        currentStep = 0
    }

    TextMetrics {
        id: captionMetrics
        font: cancelButton.font
    }

    ListModel {
        id: input
        dynamicRoles: true
    }

    background: Rectangle {
        radius: 5
        color: window.Universal.background
    }

    contentItem: Item {
        Column {
            anchors.fill: parent
            anchors.leftMargin: 10
            anchors.rightMargin: 10

            Label {
                id: titleLabel
                width: parent.width
                topPadding: popup.compact ? 2 : 10
                bottomPadding: popup.compact ? 2 : 5
                font.pointSize: 16
                font.bold: true
                horizontalAlignment: Text.AlignHCenter
                elide: Text.ElideRight
                color: window.Universal.foreground
            }

            Item {
                width: parent.width
                height: Math.max(1, indicator.visible ? indicator.height : 1)
                Rectangle {
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width
                    height: 1
                    color: window.Universal.accent
                }
                PageIndicator {
                    id: indicator
                    objectName: "indicator"
                    anchors.centerIn: parent
                    count: input.count
                    currentIndex: Math.max(0, popup.currentStep)
                    interactive: false
                    visible: count !== 1
                    padding: 2
                }
            }

            Flow {
                id: flow
                width: parent.width
                // One line when compact; otherwise tall enough that nothing wraps into a second column.
                height: popup.compact ? popup.maxButtonHeight
                                      : stepArea.height + 2 + 2 * popup.maxButtonHeight + 4 * spacing
                flow: Flow.TopToBottom
                spacing: 8

                Item {
                    id: stepArea
                    objectName: "stepArea"
                    width: popup.compact ? Math.max(0, flow.width - 2 * popup.maxButtonWidth - 3 * 8)
                                         : flow.width
                    height: popup.compact ? popup.maxButtonHeight : 2 * popup.maxButtonHeight + 2 * 8

                    Repeater {
                        id: stepRepeater
                        model: input
                        delegate: Item {
                            id: stepItem
                            objectName: "step" + index
                            readonly property bool current: index === popup.currentStep
                            readonly property bool isField: model.type === "text" || model.type === "password"

                            function warn() {
                                if (isField)
                                    warning.restart()
                            }

                            anchors.fill: parent
                            visible: current
                            onCurrentChanged: {
                                if (current && isField)
                                    Qt.callLater(function() { if (field) field.forceActiveFocus() })
                            }

                            Flow {
                                anchors.fill: parent
                                spacing: 8
                                Label {
                                    width: popup.compact ? parent.width / 2 - 4 : parent.width
                                    height: popup.maxButtonHeight
                                    visible: model.type !== "option"
                                    text: model.caption !== undefined ? model.caption : ""
                                    wrapMode: Text.WordWrap
                                    verticalAlignment: Text.AlignVCenter
                                    elide: Text.ElideRight
                                }
                                TextField {
                                    id: field
                                    objectName: "field"
                                    property string placeholderSaved: model.placehold !== undefined ? model.placehold : ""
                                    width: popup.compact ? parent.width / 2 - 4 : parent.width
                                    height: popup.maxButtonHeight
                                    visible: stepItem.isField
                                    placeholderText: placeholderSaved
                                    text: stepItem.isField && model.value !== undefined ? model.value : ""
                                    echoMode: model.type === "password" ? TextInput.PasswordEchoOnEdit : TextInput.Normal
                                    onTextChanged: {
                                        if (stepItem.isField && model.value !== text)
                                            input.setProperty(index, "value", text)
                                    }
                                    onAccepted: popup.confirm()

                                    Label {
                                        id: warningLabel
                                        objectName: "warning"
                                        anchors.fill: parent
                                        anchors.margins: 2
                                        visible: false
                                        opacity: 0
                                        text: qsTr("Поле не может быть пустым!")
                                        color: window.Universal.accent
                                        horizontalAlignment: Text.AlignHCenter
                                        verticalAlignment: Text.AlignVCenter
                                        elide: Text.ElideRight
                                    }
                                    SequentialAnimation {
                                        id: warning
                                        ScriptAction { script: { field.placeholderText = ""; warningLabel.visible = true } }
                                        NumberAnimation { target: warningLabel; property: "opacity"; from: 0; to: 1; duration: 500 }
                                        NumberAnimation { target: warningLabel; property: "opacity"; from: 1; to: 0; duration: 500 }
                                        ScriptAction { script: { field.placeholderText = Qt.binding(function() { return field.placeholderSaved }); warningLabel.visible = false } }
                                    }
                                }
                                CheckBox {
                                    objectName: "option"
                                    width: parent.width
                                    height: popup.maxButtonHeight
                                    visible: model.type === "option"
                                    text: model.caption !== undefined ? model.caption : ""
                                    checked: model.type === "option" && model.value === true
                                    onToggled: input.setProperty(index, "value", checked)
                                }
                                Label {
                                    width: parent.width
                                    visible: model.type === "question"
                                    text: model.type === "question" && model.value !== undefined ? model.value : ""
                                    wrapMode: Text.WordWrap
                                    font.italic: true
                                }
                            }
                        }
                    }
                }

                Item { width: 1; height: 1 }

                Rectangle {
                    width: popup.compact ? 1 : flow.width
                    height: popup.compact ? popup.maxButtonHeight : 1
                    color: window.Universal.baseLowColor
                }

                Item {
                    width: popup.compact ? popup.maxButtonWidth : flow.width
                    height: popup.maxButtonHeight
                    Button {
                        id: confirmButton
                        objectName: "confirmButton"
                        anchors.centerIn: parent
                        width: popup.maxButtonWidth
                        height: popup.maxButtonHeight
                        font.pointSize: 16
                        text: popup.lastStep ? popup.confirmText : popup.nextText
                        background: Rectangle {
                            radius: height / 2
                            color: confirmButton.down ? window.Universal.baseMediumLowColor : window.Universal.baseLowColor
                        }
                        onClicked: popup.confirm()
                    }
                }

                Item {
                    width: popup.compact ? popup.maxButtonWidth : flow.width
                    height: popup.maxButtonHeight
                    Button {
                        id: cancelButton
                        objectName: "cancelButton"
                        anchors.centerIn: parent
                        width: popup.maxButtonWidth
                        height: popup.maxButtonHeight
                        font.pointSize: 16
                        text: qsTr("Отмена")
                        background: Rectangle {
                            radius: height / 2
                            color: cancelButton.down ? window.Universal.baseMediumLowColor : window.Universal.baseLowColor
                        }
                        onClicked: popup.cancel()
                    }
                }
            }
        }
    }
}
