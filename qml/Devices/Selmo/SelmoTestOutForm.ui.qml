import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import "qrc:/logic.js" as JSL
import "qrc:/Devices/Selmo/logic.js" as JSL_Selmo
import "../Common"

Page {
    id: page

    property alias out1: out1
    property alias out2: out2
    property alias out3: out3
    property alias out4: out4
    property alias out5: out5
    property alias aout1: aout1
    property alias aout2: aout2
    property alias linkStatus: linkStatus

    title: qsTr("Тестирование выходов Selmo")
    footer: LinkStatus { id: linkStatus; objectName: "linkStatus" }

    // Only the user's toggle writes: updateOut sets the switches from code.
    function writeOut(k, on) {
        var name = "Out_" + k
        linkStatus.writeError = ""
        DATA.vars[name].value = on ? 1 : 0
        DATA.syncTo("modbus", name)
    }

    function writeAOut(k, field) {
        var v = field.value
        if (!isFinite(v))
            return
        field.text = String(v)
        var name = "AOut_" + k
        linkStatus.writeError = ""
        DATA.vars[name].value = v
        DATA.syncTo("modbus", name)
    }

    ColumnLayout {
        anchors.fill: parent

        ScrollView {
            id: scrollView
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.margins: 20
            Layout.bottomMargin: 0
            clip: true
            // Shown while there is more to see, in the strip the content leaves free.
            ScrollBar.vertical.policy: contentHeight > availableHeight ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded

            Item {
                id: scrollViewContent
                implicitWidth: scrollView.availableWidth - 16
                // The groups may outgrow the view (a small window): then it scrolls.
                implicitHeight: Math.max(scrollView.height, groups.implicitHeight)

                property var outState: null
                Component.onCompleted: {
                    outState = DATA.vars["OutState"]
                    if (!outState)
                        return
                    page.updateOut(outState.value)
                    outState.valueChange.connect(page.updateOut)
                }
                // The state word outlives the page: its handler must not.
                Component.onDestruction: {
                    if (outState)
                        outState.valueChange.disconnect(page.updateOut)
                }

                ColumnLayout {
                    id: groups
                    width: parent.width
                    spacing: 4

                    GroupBox {
                        id: groupBox_1
                        Layout.fillWidth: true
                        title: qsTr("Дискретные выходы Out1 - Out5")
                        background: Rectangle { y: parent.topPadding - parent.bottomPadding; width: parent.width; height: 1; color: "#929292" }

                        ColumnLayout {
                            RowLayout {
                                spacing: 20
                                Label {
                                    Layout.preferredWidth: 100
                                    Layout.preferredHeight: 32
                                    Layout.alignment: Qt.AlignTop
                                    verticalAlignment: Text.AlignVCenter
                                    font.bold: true
                                    text: qsTr("Выход")
                                }
                                Label {
                                    Layout.preferredWidth: 100
                                    Layout.preferredHeight: 32
                                    verticalAlignment: Text.AlignVCenter
                                    font.bold: true
                                    text: qsTr("Состояние")
                                }
                            }
                            OutputRow { caption: "Out1"; Switch { id: out1; Layout.preferredWidth: 50; onToggled: page.writeOut(1, checked) } }
                            OutputRow { caption: "Out2"; Switch { id: out2; Layout.preferredWidth: 50; onToggled: page.writeOut(2, checked) } }
                            OutputRow { caption: "Out3"; Switch { id: out3; Layout.preferredWidth: 50; onToggled: page.writeOut(3, checked) } }
                            OutputRow { caption: "Out4"; Switch { id: out4; Layout.preferredWidth: 50; onToggled: page.writeOut(4, checked) } }
                            OutputRow { caption: "Out5"; Switch { id: out5; Layout.preferredWidth: 50; onToggled: page.writeOut(5, checked) } }
                        }
                    }

                    GroupBox {
                        id: groupBox_2
                        Layout.fillWidth: true
                        title: qsTr("Аналоговые выходы AOut1, AOut2")
                        background: Rectangle { y: parent.topPadding - parent.bottomPadding; width: parent.width; height: 1; color: "#929292" }

                        ColumnLayout {
                            RowLayout {
                                spacing: 20
                                Label {
                                    Layout.preferredWidth: 100
                                    Layout.alignment: Qt.AlignTop
                                    font.bold: true
                                    text: qsTr("Выход")
                                }
                                Label {
                                    // The fields below are 100 wide; their heading may be wider.
                                    Layout.preferredWidth: Math.max(100, implicitWidth)
                                    font.bold: true
                                    text: qsTr("Напряжение")
                                }
                            }
                            // A refused voltage's reason right of its field, where the row is free.
                            OutputRow {
                                caption: "Выход 1"
                                AOutField {
                                    id: aout1
                                    reasonLine.besideX: width + 20
                                    reasonLine.besideWidth: Math.max(0, groupBox_2.availableWidth - x - width - 20)
                                    onEntered: page.writeAOut(1, aout1)
                                }
                            }
                            OutputRow {
                                caption: "Выход 2"
                                AOutField {
                                    id: aout2
                                    reasonLine.besideX: width + 20
                                    reasonLine.besideWidth: Math.max(0, groupBox_2.availableWidth - x - width - 20)
                                    onEntered: page.writeAOut(2, aout2)
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
