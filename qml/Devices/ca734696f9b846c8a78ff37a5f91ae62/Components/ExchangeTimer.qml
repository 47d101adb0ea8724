import QtQuick
import "qrc:/logic.js" as JSL

// The pause after an exchange before its wait or error page goes. It acts only while
// that page is still on top: after Back on the error page it must not take the page
// beneath as well.
Timer {
    id: timer

    // The stack depth while the exchange's wait page, or the error page that replaced
    // it, is on top.
    property int exchangeDepth: -1

    signal expired()

    // Called right after the exchange has asked for its wait page. The page library may
    // still hold that move back (the stack is moving, or the user looks at a page of his
    // own); the depth is taken once it is made.
    function watch() {
        after(function() { exchangeDepth = JSL.ui && JSL.ui.nav ? JSL.ui.nav.depth : -1 })
    }

    // Runs `step` after the page moves asked for before it.
    function after(step) {
        if (JSL.ui && typeof JSL.ui.run === "function")
            JSL.ui.run(step)
        else
            step()
    }

    interval: 1000
    repeat: false
    // A page the user opened above the wait page meanwhile is left first.
    onTriggered: after(function() {
        var nav = JSL.ui ? JSL.ui.nav : null
        var depth = exchangeDepth
        exchangeDepth = -1
        if (nav && depth > 1 && nav.depth === depth)
            timer.expired()
    })
}
