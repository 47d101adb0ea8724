import QtQuick

// Exits with 0 when everything start-up publishes is there while the page is created;
// 10 + n when the n-th context object is missing.
QtObject {
    function activatWindow() {
    }

    function check() {
        const present = [typeof INFO, typeof SPMNG, typeof TCPMNG, typeof PERSON, typeof LOADER,
                         typeof DATA, typeof FILEIO, typeof IPValidator, typeof DEVICE,
                         typeof CUSTOMIZATION]
        for (let i = 0; i < present.length; ++i) {
            if (present[i] !== "object")
                return 10 + i
        }
        if (Qt.application.version !== INFO.appInfo().versionName)
            return 40
        if (Qt.application.name !== "quorvel" || Qt.application.organization !== "Brantel")
            return 41
        return 0
    }

    Component.onCompleted: Qt.exit(check())
}
