import QtQuick
import QtQuick.Layouts
import "qrc:/mobile"
import "../Blocks"

// Port settings of the Koral, Umbra and older Sorel and Dravo controllers.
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
        }
    }

    Component.onCompleted: settinsComponentSource = keyComponent
}
