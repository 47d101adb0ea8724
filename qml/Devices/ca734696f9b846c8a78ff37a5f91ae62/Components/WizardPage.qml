import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// What every wizard page shares: the navigation captions, the parameters handed on
// from page to page, and a scrolling column that begins with the schema drawing. The
// loader opens the first of them.
EntryPage {
    id: page

    // The wizard state the start page made.
    property var wizard
    property string currentUrl
    property string previosCaption: qsTr("<<< Назад")
    property bool previosVisible: true
    property string forwardCaption: qsTr("Далее >>>")
    property bool forwardVisible: true
    property bool forwardReplace: false
    property string forwardUrl
    property var forwardParams: ({ "connection": page.connection, "wizard": page.wizard })
    property alias view: drawing
    default property alias content: column.data

    title: qsTr("Мастер технологической схемы")

    Flickable {
        id: flick
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.implicitHeight + 40
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        // Shown while there is more to see; it runs in the column's right margin.
        ScrollBar.vertical: ScrollBar {
            policy: flick.contentHeight > flick.height ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded
        }

        ColumnLayout {
            id: column
            x: 20
            width: flick.width - 40
            spacing: 12

            WizardView {
                id: drawing
                configs: page.wizard
            }
        }
    }
}
