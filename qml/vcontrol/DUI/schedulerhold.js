.pragma library

// What holds each data source's polling off: the schedule footers while they are shown,
// and the exchanges of the DUI host and of the script API while they run. Holders come and
// go in any order (a schedule linked from a schedule, a screen built again, an exchange
// under a schedule), so only the last holder of a source lets it poll again: it starts the
// periodic reads that ran before the first holder came, since a resume alone restarts none.
var holders = []
// One entry per held source: { source, names } of the reads to start again.
var reads = []

function readsOf(source) {
    for (let i = 0; i < reads.length; ++i) {
        if (reads[i].source === source)
            return i
    }
    return -1
}

function hold(source) {
    if (holders.indexOf(source) === -1 && readsOf(source) === -1) {
        const names = typeof source.polledNames === "function" ? source.polledNames("modbus") : []
        reads.push({ "source": source, "names": names })
    }
    holders.push(source)
    source.suspend()
}

function release(source) {
    const index = holders.indexOf(source)
    if (index !== -1)
        holders.splice(index, 1)
    if (holders.indexOf(source) !== -1)
        return
    source.resume()
    const at = readsOf(source)
    if (at === -1)
        return
    // Only variables the source still holds: an empty selection would end in a failure.
    const names = reads[at].names.filter(function(name) { return !!source.variable(name) })
    reads.splice(at, 1)
    if (names.length > 0)
        source.syncFrom("modbus", names)
}
