import QtQuick
import QtTest

// The Wi-Fi service stand-in: Base64 of UTF-8, and a scan that ends later with what
// the test set. The expected texts come from coreutils' base64.
TestCase {
    name: "WiFiService"

    SignalSpy {
        id: scanSpy
        target: WF
        signalName: "scanEnd"
    }

    function test_base64_data() {
        return [{ tag: "ascii", text: "admin:", encoded: "YWRtaW46" },
                { tag: "cyrillic and form characters", text: "admin:пароль&=%+", encoded: "YWRtaW460L/QsNGA0L7Qu9GMJj0lKw==" },
                { tag: "guillemets", text: "Сеть «Дом»", encoded: "0KHQtdGC0YwgwqvQlNC+0LzCuw==" },
                { tag: "empty", text: "", encoded: "" }]
    }

    function test_base64(data) {
        compare(WF.base64(data.text), data.encoded)
    }

    function test_scanEndsLater_data() {
        return [{ tag: "none by default", set: null, reported: "" },
                { tag: "two networks", set: ["Home", "Офис"], reported: "Home;Офис" }]
    }

    function test_scanEndsLater(data) {
        if (data.set !== null)
            WF.setScanResult(data.set)
        scanSpy.clear()
        WF.scanStart()
        // Not inside the caller's handler.
        compare(scanSpy.count, 0)
        scanSpy.wait(2000)
        compare(scanSpy.signalArguments[0][0], data.reported)
        WF.setScanResult([])
    }
}
