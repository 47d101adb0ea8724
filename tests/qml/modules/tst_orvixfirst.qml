import Orvix
import Brantel

ModuleChecks {
    name: "OrvixFirst"
    imports: "import Orvix\nimport Brantel\n"
    otherHost: "GroupHostBrantelFirst.qml"

    function test_directUse() {
        compare(CloudMember.Owner, 15)
        compare(CloudMember.AdvancedUser, 3)
    }
}
