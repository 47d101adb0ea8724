import Brantel
import Orvix

ModuleChecks {
    name: "BrantelFirst"
    imports: "import Brantel\nimport Orvix\n"
    otherHost: "GroupHostOrvixFirst.qml"

    function test_directUse() {
        compare(CloudMember.Owner, 15)
        compare(CloudMember.Exile, -1)
    }
}
