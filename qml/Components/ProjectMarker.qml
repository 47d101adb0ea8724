import QtQuick

// The marker after a device's project version. It blinks by the project's state, never by
// what it says, so that it warns alike in every language: while the project is damaged,
// older than the current standard one or another than the standard one. A current project,
// or one of a model with no standard project, rests.
BlinkMarker {
    // The device reported its project damaged.
    property bool damaged: false
    // The project as actualVersion() judges it: 0 nothing to compare with, 1 current,
    // 2 an older build, 3 another project.
    property int projectState: 0

    blinking: damaged || projectState === 2 || projectState === 3
}
