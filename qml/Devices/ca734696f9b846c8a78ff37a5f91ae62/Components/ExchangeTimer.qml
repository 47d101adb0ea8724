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

    // Called right after the exchange has pushed its wait page.
    function watch() {
        exchangeDepth = JSL.ui && JSL.ui.nav ? JSL.ui.nav.depth : -1
    }

    interval: 1000
    repeat: false
    onTriggered: {
        var nav = JSL.ui ? JSL.ui.nav : null
        var depth = exchangeDepth
        exchangeDepth = -1
        if (!nav || depth <= 1)
            return
        // A page the user opened above the wait page meanwhile is left first.
        var check = function() {
            if (nav.depth === depth)
                timer.expired()
        }
        if (typeof JSL.ui.run === "function")
            JSL.ui.run(check)
        else
            check()
    }
}
