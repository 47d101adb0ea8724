.pragma library

// The air's way through the drawing, in drawing units, and where a marker stands on it.
// Every piece is a run of straight lines; pieces are joined by moves, which add no length.

var pritokHeater = [[0, 140], [256, 140]]
var pritokCooler = [[256, 140], [352, 140]]
var pritokFan = [[352, 140], [468, 140]]
var pritokRoom = [[468, 140], [532, 140]]
var inRoom = [[532, 140], [564, 140], [564, 40], [532, 40]]
var ottok = [[532, 42], [0, 42]]

var msPerPiece = 2000

// The pieces the wizard has covered at a step.
function pieces(step) {
    switch (step) {
    case "start":
        return []
    case "heaters":
        return [pritokHeater]
    case "coolers":
        return [pritokHeater, pritokCooler]
    case "fans":
        return [pritokHeater, pritokCooler, pritokFan]
    default:
        return [pritokHeater, pritokCooler, pritokFan, pritokRoom, inRoom, ottok]
    }
}

function cycle(path) {
    return path.length * msPerPiece
}

function length(path) {
    var total = 0
    for (var p = 0; p < path.length; ++p) {
        var piece = path[p]
        for (var i = 1; i < piece.length; ++i)
            total += Math.hypot(piece[i][0] - piece[i - 1][0], piece[i][1] - piece[i - 1][1])
    }
    return total
}

// The point at a share of the drawn length (0..1) and the direction there, in degrees
// clockwise from the x axis; null for an empty path.
function pointAt(path, progress) {
    if (path.length === 0)
        return null
    var rest = Math.max(0, Math.min(1, progress)) * length(path)
    var last = null
    for (var p = 0; p < path.length; ++p) {
        var piece = path[p]
        for (var i = 1; i < piece.length; ++i) {
            var x0 = piece[i - 1][0], y0 = piece[i - 1][1]
            var dx = piece[i][0] - x0, dy = piece[i][1] - y0
            var run = Math.hypot(dx, dy)
            if (run === 0)
                continue
            var angle = Math.atan2(dy, dx) * 180 / Math.PI
            if (rest <= run)
                return { "x": x0 + dx * rest / run, "y": y0 + dy * rest / run, "angle": angle }
            rest -= run
            last = { "x": piece[i][0], "y": piece[i][1], "angle": angle }
        }
    }
    return last
}
