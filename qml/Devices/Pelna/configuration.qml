import QtQuick
import QtQuick.Layouts
import "qrc:/mobile"
import "../Blocks"

// Port and key settings of the Pelno panels.
Configuration {
    id: configPage

    Component {
        id: keyComponent
        ColumnLayout {
            width: parent ? parent.width : 0
            spacing: 20
            RtuPortBlock {
                Layout.fillWidth: true
                document: settings
                context: "configuration"
            }
            KeyboardBlock {
                Layout.fillWidth: true
                document: settings
                context: "configuration"
            }
        }
    }

    Component.onCompleted: settinsComponentSource = keyComponent
}
