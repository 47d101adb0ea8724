import QtQuick
import QtTest
import "qrc:/Devices/Aerix/aerix.js" as JSL_Aerix

// The Aerix page's decisions, without the page.
TestCase {
    name: "AerixLogic"

    // A settings accessor over a plain text, counting the writes.
    function store(text) {
        return { "text": text, "writes": 0,
                 "read": function() { return this.text },
                 "write": function(t) { this.text = t; this.writes++ } }
    }

    function test_firmwareChoice_data() {
        var fw = function(version, build, path) { return { "version": version, "build": build, "path": path } }
        return [
            { tag: "build 51 listed last", hw: 1200, uploads: { "4b0": { "firmwares": [fw("1", "50", ":/a"), fw("1", "51", ":/b")] } }, version: "1.51", path: ":/b" },
            { tag: "build 51 listed first", hw: 1200, uploads: { "4b0": { "firmwares": [fw("1", "51", ":/b"), fw("1", "50", ":/a")] } }, version: "1.51", path: ":/b" },
            { tag: "decimal, not text order", hw: 1200, uploads: { "4b0": { "firmwares": [fw("2", "9", ":/a"), fw("1", "10", ":/b")] } }, version: "1.10", path: ":/b" },
            { tag: "tie: first listed", hw: 1200, uploads: { "4b0": { "firmwares": [fw("1", "51", ":/a"), fw("2", "51", ":/b")] } }, version: "1.51", path: ":/a" },
            { tag: "key in lower-case hex", hw: 12555, uploads: { "310b": { "firmwares": [fw("5", "95", ":/p")] } }, version: "5.95", path: ":/p" },
            { tag: "upper-case key is not ours", hw: 1200, uploads: { "4B0": { "firmwares": [fw("1", "51", ":/b")] } }, version: null },
            { tag: "no entry", hw: 1200, uploads: { "1300": { "firmwares": [fw("3", "35", ":/k")] } }, version: null },
            { tag: "empty list", hw: 1200, uploads: { "4b0": { "firmwares": [] } }, version: null }
        ]
    }

    function test_firmwareChoice(data) {
        var offer = JSL_Aerix.chooseFirmware(JSON.stringify(data.uploads), data.hw)
        if (data.version === null) {
            compare(offer, null)
            return
        }
        compare(offer.version, data.version)
        compare(offer.path, data.path)
    }

    function test_firmwareChoiceFromBadText() {
        compare(JSL_Aerix.chooseFirmware("not json", 1200), null)
    }

    function fullDocument() {
        return {
            "device": { "caption": "Aerix", "code": 7, "firmware": "1.51", "project": "p", "timezone": 180,
                        "port": { "addr": 3, "speed": 3 },
                        "keyboard": { "sens0": 10, "sens4": 40, "layout": "qwerty", "beep": true } },
            "network": { "networkName": "Дом", "wifi": { "ssid": "Home", "password": "a&b=c%d+e" } },
            "identification": { "web": { "login": "admin", "paired": true, "password": "secret12" } }
        }
    }

    function test_strippedCopy() {
        var original = fullDocument()
        var copy = JSL_Aerix.strippedCopy(original)
        compare(Object.keys(copy.device).sort(), ["keyboard", "port", "timezone"])
        compare(copy.device.keyboard, { "sens0": 10, "sens4": 40 })
        compare(copy.device.port, { "addr": 3, "speed": 3 })
        compare(copy.identification.web, { "password": "secret12" })
        compare(copy.network, original.network)
        // The page's document keeps everything.
        compare(original.device.caption, "Aerix")
        compare(original.device.keyboard.layout, "qwerty")
        compare(original.identification.web.paired, true)
    }

    function test_strippedCopyWithoutKeyboard() {
        var copy = JSL_Aerix.strippedCopy({ "device": { "timezone": 0 }, "network": {} })
        compare(copy, { "device": { "timezone": 0 }, "network": {} })
    }

    function test_searchAgain_data() {
        var base = function() {
            return { "device": { "timezone": 180 },
                     "network": { "wifi": { "ssid": "Home", "password": "p1" },
                                  "ipv4": { "gettingType": 1, "ip": "10.0.0.5", "netmask": "255.0.0.0", "gateway": "10.0.0.1", "dns": "10.0.0.1" } },
                     "identification": { "web": { "password": "w1" } } }
        }
        var edit = function(f) { var d = base(); f(d); return d }
        return [
            { tag: "unchanged", address: "10.0.0.5", sent: base(), again: false, web: false },
            { tag: "access point, mapped", address: "::ffff:192.168.1.1", sent: base(), again: true, web: false },
            { tag: "access point", address: "192.168.1.1", sent: base(), again: true, web: false },
            { tag: "ssid", address: "10.0.0.5", sent: edit(function(d) { d.network.wifi.ssid = "Office" }), again: true, web: false },
            { tag: "password", address: "10.0.0.5", sent: edit(function(d) { d.network.wifi.password = "p2" }), again: true, web: false },
            { tag: "one ipv4 field", address: "10.0.0.5", sent: edit(function(d) { d.network.ipv4.dns = "8.8.8.8" }), again: true, web: false },
            { tag: "time zone alone", address: "10.0.0.5", sent: edit(function(d) { d.device.timezone = 240 }), again: false, web: false },
            { tag: "web password", address: "10.0.0.5", sent: edit(function(d) { d.identification.web.password = "w2" }), again: false, web: true }
        ].map(function(row) { row.baseline = base(); return row })
    }

    function test_searchAgain(data) {
        compare(JSL_Aerix.mustSearchAgain(data.address, data.sent, data.baseline), data.again)
        compare(JSL_Aerix.webPasswordChanged(data.sent, data.baseline), data.web)
    }

    function test_plainAddress_data() {
        return [{ tag: "mapped", address: "::ffff:10.1.2.3", plain: "10.1.2.3" },
                { tag: "plain", address: "10.1.2.3", plain: "10.1.2.3" },
                { tag: "prefix elsewhere", address: "10.1.2.3::ffff:", plain: "10.1.2.3::ffff:" }]
    }

    function test_plainAddress(data) {
        compare(JSL_Aerix.plainAddress(data.address), data.plain)
    }

    function test_timeZone_data() {
        return [{ tag: "Moscow", minutes: 180, index: 18 }, { tag: "190 is no zone", minutes: 190, index: 18 },
                { tag: "first", minutes: -720, index: 0 }, { tag: "Kathmandu", minutes: 345, index: 24 },
                { tag: "last", minutes: 840, index: 38 }, { tag: "missing", minutes: undefined, index: 18 }]
    }

    function test_timeZone(data) {
        compare(JSL_Aerix.timeZones.length, 39)
        compare(JSL_Aerix.timeZoneIndex(data.minutes), data.index)
    }

    function names(rows) {
        return rows.map(function(r) { return r.ssid + (r.fav ? "*" : "") + (r.active ? "+" : "") })
    }

    function test_merge_data() {
        var favs = '[{"ssid":"Home","password":"h"},{"ssid":"Office","password":"o"}]'
        return [
            { tag: "favourites first, nothing moved", favs: favs, rows: [], scan: "Cafe;Office",
              expected: ["Home*", "Office*+", "Cafe+"] },
            { tag: "added before the scan", favs: favs, rows: [{ ssid: "Lab", fav: true, active: true }], scan: "Cafe;Home",
              expected: ["Home*+", "Lab*", "Cafe+"] },
            { tag: "a name twice", favs: "", rows: [], scan: "Cafe;Cafe;Bar", expected: ["Cafe+", "Bar+"] },
            { tag: "nothing found", favs: "", rows: [], scan: "", expected: [] },
            { tag: "trailing separator", favs: "", rows: [], scan: "Cafe;;Bar;", expected: ["Cafe+", "Bar+"] },
            { tag: "favourites up", favs: '[{"ssid":"A","password":""},{"ssid":"C","password":""},{"ssid":"E","password":""}]',
              rows: [{ ssid: "A", fav: true, active: false }, { ssid: "B", fav: false, active: false },
                     { ssid: "C", fav: true, active: false }, { ssid: "D", fav: false, active: false },
                     { ssid: "E", fav: true, active: false }],
              scan: "A;B;C;D;E", expected: ["E*+", "C*+", "A*+", "B+", "D+"] },
            { tag: "second scan forgets the first", favs: "", rows: [{ ssid: "Old", fav: false, active: true }], scan: "New",
              expected: ["Old", "New+"] }
        ]
    }

    function test_merge(data) {
        var s = store(data.favs)
        compare(names(JSL_Aerix.mergeScan(data.rows, data.scan, s)), data.expected)
        compare(s.writes, 0)
    }

    function test_favourites() {
        var s = store("")
        compare(JSL_Aerix.favPassword(s, "Home"), undefined)
        JSL_Aerix.addFavourite(s, "Home", "h&=1")
        JSL_Aerix.addFavourite(s, "Open", "")
        compare(s.text, '[{"ssid":"Home","password":"h&=1"},{"ssid":"Open","password":""}]')
        // A network without a password is still a favourite.
        compare(JSL_Aerix.favPassword(s, "Open"), "")
        // A new password replaces the entry in its place.
        JSL_Aerix.addFavourite(s, "Home", "new")
        compare(s.text, '[{"ssid":"Home","password":"new"},{"ssid":"Open","password":""}]')
        JSL_Aerix.removeFavourite(s, "Home")
        compare(s.text, '[{"ssid":"Open","password":""}]')
        JSL_Aerix.removeFavourite(s, "Open")
        compare(s.text, "[]")
        // Removing what is not there still writes the list back.
        var empty = store("")
        JSL_Aerix.removeFavourite(empty, "Nothing")
        compare(empty.text, "[]")
    }

    function test_unreadableFavourites_data() {
        return [{ tag: "not json", text: "{oops" }, { tag: "not a list", text: '{"ssid":"Home"}' }]
    }

    function test_unreadableFavourites(data) {
        var s = store(data.text)
        ignoreWarning(new RegExp("favourite networks unreadable"))
        compare(JSL_Aerix.favPassword(s, "Home"), undefined)
        ignoreWarning(new RegExp("favourite networks unreadable"))
        ignoreWarning(new RegExp("favourite networks unreadable"))
        compare(names(JSL_Aerix.mergeScan([], "Home", s)), ["Home+"])
        // Left alone until the user adds or removes one.
        compare(s.text, data.text)
        compare(s.writes, 0)
        ignoreWarning(new RegExp("favourite networks unreadable"))
        JSL_Aerix.addFavourite(s, "Home", "h")
        compare(s.text, '[{"ssid":"Home","password":"h"}]')
    }
}
