import QtQuick
import QtQuick.Controls
import "qrc:/logic.js" as JSL

// The main window's page stack as the main library reaches it, with one page standing.
StackView {
    id: stack

    // Back to the one page, with the main library pointing here.
    function reset() {
        JSL.ui.nav = stack
        JSL.ui.errorPath = "qrc:/ErrorMsg.qml"
        stack.pop(null, StackView.Immediate)
    }

    // The error pages on the stack, each by its detail text.
    function errors() {
        const list = []
        for (let i = 0; i < stack.depth; ++i) {
            const page = stack.get(i, StackView.ForceLoad)
            if (String(page).indexOf("ErrorMsg_QMLTYPE_") === 0)
                list.push(page.msgDetail)
        }
        return list
    }

    initialItem: Page {
        objectName: "constructorPage"
    }

    Component.onCompleted: stack.reset()
}
