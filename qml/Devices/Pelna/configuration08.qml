import QtQuick
import QtQuick.Layouts
import "qrc:/mobile"
import "../Blocks"

// Port settings of the Pelno-08 panel.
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
                context: "configuration08"
            }
        }
    }

    Component.onCompleted: settinsComponentSource = keyComponent
}
