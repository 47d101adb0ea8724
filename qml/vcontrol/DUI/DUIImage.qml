import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Brantel

// A picture, usually one of the description's resources.
DUIItem {
    id: control

    property string source
    property string horizontalAlignment: "AlignLeft"
    property string verticalAlignment: "AlignTop"
    property string fillMode: "PreserveAspectFit"
    property real maximumHeight: 40
    property real speed: 1
    readonly property real paintedHeight: control.animatedSource ? animation.paintedHeight : still.paintedHeight
    // The description comes from the device: pictures of the program's resources, data
    // addresses and the web, never a file of this machine.
    readonly property string shownSource: control.pictureAddress(control.source)
    // Only GIF and WebP pictures move; the others, SVG included, are drawn still.
    readonly property bool animatedSource: /^data:image\/(gif|webp)|\.(gif|webp)$/i.test(control.shownSource)

    readonly property int resolvedFillMode: {
        const modes = {
            "Stretch": Image.Stretch, "PreserveAspectFit": Image.PreserveAspectFit,
            "PreserveAspectCrop": Image.PreserveAspectCrop, "Tile": Image.Tile,
            "TileVertically": Image.TileVertically, "TileHorizontally": Image.TileHorizontally,
            "Pad": Image.Pad
        }
        return modes.hasOwnProperty(control.fillMode) ? modes[control.fillMode] : Image.PreserveAspectFit
    }

    function pictureAddress(text) {
        if (String(text) === "")
            return ""
        const resolved = String(Qt.resolvedUrl(String(text)))
        return /^(qrc|data|https?):/i.test(resolved) ? resolved : ""
    }

    onSourceChanged: {
        if (control.source !== "" && control.pictureAddress(control.source) === "")
            console.warn("DUIImage: picture refused: " + control.source)
    }

    contentDUIItem: ColumnLayout {
        spacing: 0

        Image {
            id: still
            objectName: "stillPicture"
            Layout.fillWidth: true
            Layout.minimumHeight: 40
            Layout.maximumHeight: control.maximumHeight
            Layout.preferredHeight: control.resolvedFillMode === Image.PreserveAspectFit
                                    || control.resolvedFillMode === Image.TileHorizontally ? -1 : control.maximumHeight
            source: control.animatedSource ? "" : control.shownSource
            visible: !control.animatedSource
            fillMode: control.resolvedFillMode
            horizontalAlignment: control.horizontalAlignment === "AlignRight" ? Image.AlignRight
                               : control.horizontalAlignment === "AlignHCenter" ? Image.AlignHCenter : Image.AlignLeft
            verticalAlignment: control.fillMode === "PreserveAspectFit" ? Image.AlignTop
                             : control.verticalAlignment === "AlignBottom" ? Image.AlignBottom
                             : control.verticalAlignment === "AlignVCenter" ? Image.AlignVCenter : Image.AlignTop
        }
        AnimatedImage {
            id: animation
            objectName: "animatedPicture"
            Layout.fillWidth: true
            Layout.minimumHeight: 40
            Layout.maximumHeight: control.maximumHeight
            Layout.preferredHeight: control.resolvedFillMode === Image.PreserveAspectFit
                                    || control.resolvedFillMode === Image.TileHorizontally ? -1 : control.maximumHeight
            source: control.animatedSource ? control.shownSource : ""
            visible: control.animatedSource
            speed: control.speed
            fillMode: control.resolvedFillMode
            horizontalAlignment: control.horizontalAlignment === "AlignRight" ? Image.AlignRight
                               : control.horizontalAlignment === "AlignHCenter" ? Image.AlignHCenter : Image.AlignLeft
            verticalAlignment: control.fillMode === "PreserveAspectFit" ? Image.AlignTop
                             : control.verticalAlignment === "AlignBottom" ? Image.AlignBottom
                             : control.verticalAlignment === "AlignVCenter" ? Image.AlignVCenter : Image.AlignTop
        }
    }
}
