.pragma library

// One rhythm for every blinking marker shown: the markers count their steps from one
// moment, so that two of them on a page change colour at the same moments and the
// window is drawn once a step, not once for each marker.

var epoch = 0
var members = 0

// A marker starts blinking; the first one alone starts the rhythm anew.
function join() {
    if (members === 0)
        epoch = Date.now()
    members++
}

function leave() {
    if (members > 0)
        members--
}

// The step of `round` (a list of [level, ms]) at this moment, and the ms until the next
// one. A timer that fires a little early counts as on time, so that it does not wake
// again for the same step.
function at(round) {
    var total = 0
    for (var i = 0; i < round.length; ++i)
        total += round[i][1]
    var t = (Date.now() - epoch + 10) % total
    if (t < 0)
        t += total
    for (var k = 0; k < round.length; ++k) {
        if (t < round[k][1])
            return { "step": k, "left": Math.max(1, round[k][1] - t + 10) }
        t -= round[k][1]
    }
    return { "step": 0, "left": round[0][1] }
}
