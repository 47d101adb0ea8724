import QtQuick
import QtQuick.Layouts
import "qrc:/mobile"
import "../Blocks"

// Network and port settings of the Sorel and Dravo controllers with a wired network.
Configuration {
    id: configPage

    Component {
        id: keyComponent
        ColumnLayout {
            width: parent ? parent.width : 0
            spacing: 20
            WiredNetworkBlock {
                Layout.fillWidth: true
                document: settings
            }
            RtuPortBlock {
                Layout.fillWidth: true
                document: settings
                context: "configuration_eth"
            }
        }
    }

    Component.onCompleted: settinsComponentSource = keyComponent
}
