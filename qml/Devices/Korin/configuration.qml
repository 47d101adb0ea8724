import QtQuick
import QtQuick.Layouts
import "qrc:/mobile"
import "../Blocks"

// Network and two-port settings of the Korin controller.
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
                portNumber: 1
                showTimeout: false
            }
            RtuPortBlock {
                Layout.fillWidth: true
                document: settings
                portKey: "port1"
                portNumber: 2
                showAddress: false
                showTimeout: false
            }
        }
    }

    Component.onCompleted: settinsComponentSource = keyComponent
}
