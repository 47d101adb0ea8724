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
    // The movie decoder reads GIF and WebP frames; every other picture, SVG included, draws as a still.
    readonly property bool animatedSource: /^data:image\/(gif|webp)|\.(gif|webp)$/i.test(control.source)

    readonly property int resolvedFillMode: {
        const modes = {
            "Stretch": Image.Stretch, "PreserveAspectFit": Image.PreserveAspectFit,
            "PreserveAspectCrop": Image.PreserveAspectCrop, "Tile": Image.Tile,
            "TileVertically": Image.TileVertically, "TileHorizontally": Image.TileHorizontally,
            "Pad": Image.Pad
        }
        return modes.hasOwnProperty(control.fillMode) ? modes[control.fillMode] : Image.PreserveAspectFit
    }

    contentDUIItem: ColumnLayout {
        spacing: 0

        // A movie for GIF and WebP only: the decoder draws nothing for other data URLs.
        Image {
            id: still
            objectName: "stillPicture"
            Layout.fillWidth: true
            Layout.minimumHeight: 40
            Layout.maximumHeight: control.maximumHeight
            Layout.preferredHeight: control.resolvedFillMode === Image.PreserveAspectFit
                                    || control.resolvedFillMode === Image.TileHorizontally ? -1 : control.maximumHeight
            source: control.animatedSource ? "" : control.source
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
            source: control.animatedSource ? control.source : ""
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
