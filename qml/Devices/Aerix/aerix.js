.pragma library

// What the Aerix settings page decides without the page: the firmware offered, the
// copy sent to the controller, whether the controller must be searched again, and
// the favourite networks kept in the settings store.

// Offsets from GMT in minutes and what the list shows.
var timeZones = [
    [-720, "(GMT -12:00) Эниветок, Кваджалейн"],
    [-660, "(GMT -11:00) Мидуэй, Самоа"],
    [-600, "(GMT -10:00) Гавайи"],
    [-570, "(GMT -9:30) Макризские острова"],
    [-540, "(GMT -9:00) Аляска"],
    [-480, "(GMT -8:00) Тихоокеанское временя (США и Канада)"],
    [-420, "(GMT -7:00) Горное время (США и Канада)"],
    [-360, "(GMT -6:00) Мехико"],
    [-300, "(GMT -5:00) Богота, Лима"],
    [-270, "(GMT -4:30) Каракас"],
    [-240, "(GMT -4:00) Каракас, Ла-Пас"],
    [-210, "(GMT -3:30) Ньюфаундленд"],
    [-180, "(GMT -3:00) Бразилия, Буэнос-Айрес, Джорджтаун"],
    [-120, "(GMT -2:00) Mid-Atlantic"],
    [-60, "(GMT -1:00) Азорские острова, острова Кабо-Верде"],
    [0, "(GMT +0:00) Дублин, Лондон, Лиссабон, Касабланка"],
    [60, "(GMT +1:00) Брюссель, Копенгаген, Мадрид, Париж"],
    [120, "(GMT +2:00) Калининград, Южная Африка"],
    [180, "(GMT +3:00) Москва, Санкт-Петербург, Минск, Багдад, Эр-Рияд"],
    [210, "(GMT +3:30) Тегеран"],
    [240, "(GMT +4:00) Ижевск, Самара, Абу-Даби, Маскат, Баку, Тбилиси"],
    [270, "(GMT +4:30) Кабул"],
    [300, "(GMT +5:00) Екатеринбург, Исламабад, Карачи, Ташкент"],
    [330, "(GMT +5:30) Бомбей, Калькутта, Мадрас, Нью-Дели"],
    [345, "(GMT +5:45) Катманду, Покхара"],
    [360, "(GMT +6:00) Омск, Алматы, Дакка, Коломбо"],
    [390, "(GMT +6:30) Янгон, Мандалай"],
    [420, "(GMT +7:00) Красноярск, Новосибирск, Томск, Бангкок, Ханой, Джакарта"],
    [480, "(GMT +8:00) Иркутск, Пекин, Перт, Сингапур, Гонконг"],
    [525, "(GMT +8:45) Юкла"],
    [540, "(GMT +9:00) Чита, Якутск, Токио, Сеул, Осака, Саппоро"],
    [570, "(GMT +9:30) Аделаида, Дарвин"],
    [600, "(GMT +10:00) Владивосток, Восточная Австралия, Гуам"],
    [630, "(GMT +10:30) Остров Лорд-Хау"],
    [660, "(GMT +11:00) Магадан, Соломоновы Острова, Новая Каледония"],
    [720, "(GMT +12:00) Анадырь, Петропавловск-Камчатский, Окленд, Веллингтон, Фиджи"],
    [765, "(GMT +12:45) Острова Чатем"],
    [780, "(GMT +13:00) Апиа, Нукуалофа"],
    [840, "(GMT +14:00) Токелау"]
]

// The row shown for an offset; an offset not in the list shows Moscow (180).
function timeZoneIndex(minutes) {
    for (var i = 0; i < timeZones.length; i++) {
        if (timeZones[i][0] === minutes)
            return i
    }
    return 18
}

// The image offered for a hardware type: the greatest build, read as a decimal
// number; the first listed wins a tie. Null when the list has none.
function chooseFirmware(uploadsText, hwType) {
    var uploads
    try {
        uploads = JSON.parse(uploadsText)
    } catch (e) {
        return null
    }
    var entry = uploads ? uploads[Number(hwType).toString(16)] : undefined
    if (!entry || !Array.isArray(entry.firmwares))
        return null
    var best = null
    var bestBuild = 0
    for (var i = 0; i < entry.firmwares.length; i++) {
        var f = entry.firmwares[i]
        var build = parseInt(f.build, 10)
        if (isNaN(build))
            continue
        if (best === null || build > bestBuild) {
            best = f
            bestBuild = build
        }
    }
    if (best === null)
        return null
    return { "version": best.version + "." + best.build, "path": best.path }
}

function deepCopy(value) {
    return JSON.parse(JSON.stringify(value))
}

// The copy sent to the controller: without what the controller keeps to itself.
function strippedCopy(settings) {
    var copy = deepCopy(settings)
    if (copy.device) {
        delete copy.device.caption
        delete copy.device.code
        delete copy.device.firmware
        delete copy.device.project
        if (copy.device.keyboard) {
            for (var key in copy.device.keyboard) {
                if (key.indexOf("sens") !== 0)
                    delete copy.device.keyboard[key]
            }
        }
    }
    if (copy.identification && copy.identification.web) {
        delete copy.identification.web.login
        delete copy.identification.web.paired
    }
    return copy
}

// The address without the IPv4-mapped prefix some searches report.
function plainAddress(address) {
    var text = String(address)
    return text.indexOf("::ffff:") === 0 ? text.substring(7) : text
}

function member(object, path) {
    var value = object
    for (var i = 0; i < path.length; i++) {
        if (value === undefined || value === null)
            return undefined
        value = value[path[i]]
    }
    return value
}

// After a save: must the controller be found again? In access-point mode it always
// moves; otherwise when it was sent another network, password or IPv4 setting.
function mustSearchAgain(address, sent, baseline) {
    if (plainAddress(address) === "192.168.1.1")
        return true
    if (member(sent, ["network", "wifi", "ssid"]) !== member(baseline, ["network", "wifi", "ssid"]))
        return true
    if (member(sent, ["network", "wifi", "password"]) !== member(baseline, ["network", "wifi", "password"]))
        return true
    return JSON.stringify(member(sent, ["network", "ipv4"])) !== JSON.stringify(member(baseline, ["network", "ipv4"]))
}

function webPasswordChanged(sent, baseline) {
    return member(sent, ["identification", "web", "password"]) !== member(baseline, ["identification", "web", "password"])
}

// The favourites in the store, as a list. Text that is not a list of networks reads
// as none and stays in the store until the user adds or removes one.
function readFavourites(store) {
    var text = store.read()
    if (text === undefined || text === null || String(text).length === 0)
        return []
    try {
        var list = JSON.parse(text)
        if (Array.isArray(list))
            return list.filter(function(e) { return e && typeof e.ssid === "string" })
    } catch (e) {
    }
    console.warn("favourite networks unreadable, taken as none:", text)
    return []
}

function writeFavourites(store, list) {
    var out = list.map(function(e) { return { "ssid": e.ssid, "password": e.password === undefined ? "" : String(e.password) } })
    store.write(JSON.stringify(out))
}

function favPassword(store, ssid) {
    var list = readFavourites(store)
    for (var i = 0; i < list.length; i++) {
        if (list[i].ssid === ssid)
            return list[i].password === undefined ? "" : String(list[i].password)
    }
    return undefined
}

function addFavourite(store, ssid, password) {
    var list = readFavourites(store)
    var entry = { "ssid": ssid, "password": password }
    for (var i = 0; i < list.length; i++) {
        if (list[i].ssid === ssid) {
            list[i] = entry
            writeFavourites(store, list)
            return
        }
    }
    list.push(entry)
    writeFavourites(store, list)
}

function removeFavourite(store, ssid) {
    var list = readFavourites(store)
    for (var i = 0; i < list.length; i++) {
        if (list[i].ssid === ssid) {
            list.splice(i, 1)
            break
        }
    }
    writeFavourites(store, list)
}

function findRow(rows, ssid) {
    for (var i = 0; i < rows.length; i++) {
        if (rows[i].ssid === ssid)
            return i
    }
    return -1
}

// The network list after a scan. Rows are {ssid, fav, active}; a new array is returned.
// Empty pieces name no network: choosing one would make the controller leave its own.
function mergeScan(rows, ssidsText, store) {
    var list = rows.map(function(r) { return { "ssid": r.ssid, "fav": r.fav, "active": r.active } })
    if (list.length === 0) {
        var favs = readFavourites(store)
        for (var f = 0; f < favs.length; f++)
            list.push({ "ssid": favs[f].ssid, "fav": true, "active": false })
    }
    for (var a = 0; a < list.length; a++)
        list[a].active = false
    var pieces = String(ssidsText === undefined || ssidsText === null ? "" : ssidsText).split(";")
    for (var p = 0; p < pieces.length; p++) {
        var name = pieces[p]
        if (name.length === 0)
            continue
        var fav = favPassword(store, name) !== undefined
        var at = findRow(list, name)
        if (at >= 0) {
            list[at].fav = fav
            list[at].active = true
        } else {
            list.push({ "ssid": name, "fav": fav, "active": true })
        }
    }
    // Favourites met below the first other network go to the very top.
    var passed = false
    var i = 0
    while (i < list.length) {
        if (!list[i].fav) {
            passed = true
            i++
        } else if (passed) {
            var row = list.splice(i, 1)[0]
            list.unshift(row)
            i++
        } else {
            i++
        }
    }
    return list
}
