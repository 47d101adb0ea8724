/*
 * Rewrites small scripts with ScriptInstrument::instrument, runs the results in a QJSEngine and
 * compares values, call counts, error lines and refusals. A text made in expression mode evaluates
 * to a function that takes the guard's handle; one made in nested mode runs in a direct eval, in a
 * scope that already holds the handle, the flag and the count. handle() builds the script object
 * that plays the guard and keeps the counters, which the tests read back after the call. shown()
 * turns results into text, so that the plain and the rewritten run can be compared. init() has to
 * come first, since the tests work on the engine it creates.
 */
#include "scriptinstrument.h"

#include <QJSEngine>
#include <QTest>

using ScriptInstrument::Checks;
using ScriptInstrument::Mode;

// The rewritten script does what the description wrote, and only adds its calls to the guard.
class tst_ScriptInstrument : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void sameResult_data();
    void sameResult();
    void ticks_data();
    void ticks();
    void countedChecks_data();
    void countedChecks();
    void stopPassesCatch();
    void refused_data();
    void refused();
    void linesStay();
    void nestedEval();
    void parenthesizedEval();

private:
    // A stand-in for the guard's handle: it counts the calls the script makes while its flag
    // is up (it never lowers it), and stops nothing until `stop` is set. A counting text's
    // flag is set to `up` as the text hands its setter over, and its count to `budget` at
    // each call.
    QJSValue handle();
    QString shown(const QJSValue &value);

    // Handles and results are values of this engine, so none may be kept past the next reset.
    QScopedPointer<QJSEngine> m_engine;
};

// Qt Test calls this before each test function and again before each data row. A global that one
// source declares, such as fib or o, is therefore gone when the next row runs.
void tst_ScriptInstrument::init()
{
    m_engine.reset(new QJSEngine);
    // QJSEngine has no console object until this extension is installed; a script naming console
    // would end in a ReferenceError.
    m_engine->installExtensions(QJSEngine::ConsoleExtension);
}

QJSValue tst_ScriptInstrument::handle()
{
    // Both t and e raise ticks, while checks counts t alone and enters counts e alone, so a test
    // can tell a spent count from an entry. e returns the number of the run it opens, and l
    // compares that token before it lowers runs: two nested entries get 1 and 2 and have to leave
    // with 2, then 1. Leaving with 1 first throws 'unbalanced', and an entry that is never left
    // keeps runs above 0. The outer parentheses make the braces an object literal instead of a
    // block.
    const QJSValue q = m_engine->evaluate(QStringLiteral(
            "({ ticks: 0, checks: 0, enters: 0, runs: 0, inners: [], stop: null, up: 1, budget: 0,"
            "   t() { this.ticks++; this.checks++; if (this.stop) throw this.stop; return this.budget },"
            "   e() { this.ticks++; this.enters++; if (this.stop) throw this.stop; return ++this.runs },"
            "   w(set) { set(this.up) },"
            "   l(token) { if (token !== this.runs--) throw new Error('unbalanced') },"
            "   c() { if (this.stop) throw this.stop },"
            "   i(x) { this.inners.push(x); return x } })"));
    Q_ASSERT(q.isObject());
    return q;
}

// JSON keeps types apart: the string e is shown with its quotes, the number 5 without. Functions
// and errors are handled before it, because JSON.stringify gives undefined for a function and {}
// for a plain Error, which would hide what went wrong. For undefined it gives undefined as well,
// so String(v) steps in.
QString tst_ScriptInstrument::shown(const QJSValue &value)
{
    const QJSValue show = m_engine->evaluate(QStringLiteral(
            "(function (v) { if (typeof v === 'function') return 'function';"
            " if (v instanceof Error) return v.name + ': ' + v.message;"
            " const text = JSON.stringify(v); return text === undefined ? String(v) : text })"));
    return show.call({ value }).toString();
}

void tst_ScriptInstrument::sameResult_data()
{
    QTest::addColumn<QString>("source");
    // The text shown() makes of the value, so a string result needs its quotes escaped here.
    QTest::addColumn<QString>("expected");
    QTest::newRow("expression") << "1 + 2" << "3";
    QTest::newRow("arrow called") << "(() => 5)()" << "5";
    QTest::newRow("named recursion") << "(function f(n) { return n <= 1 ? 1 : n * f(n - 1) })(10)" << "3628800";
    QTest::newRow("block with a loop") << "{ let s = 0; for (let i = 0; i < 10; i++) s += i; s }" << "45";
    // The body is an if with an else and no braces around either. s goes -1, 0, -1, 2, 1 over the
    // five rounds; an else bound to the wrong statement would change the sum.
    QTest::newRow("loop bodies without braces")
            << "var s = 0; for (var i = 0; i < 5; i++) if (i % 2) s += i; else s -= 1; s" << "1";
    QTest::newRow("while and do") << "var n = 0; while (n < 10) n += 3; do n--; while (n > 5); n" << "5";
    QTest::newRow("for in, for of")
            << "var o = {a: 1, b: 2}, r = []; for (var k in o) r.push(k); for (const v of [3, 4]) r.push(v); r"
            << "[\"a\",\"b\",3,4]";
    // The label has to stay on the outer loop, or continue outer would have no target. Each of the
    // three outer rounds counts j = 0 and leaves at j = 1, which makes 3.
    QTest::newRow("labelled continue")
            << "var r = 0; outer: for (var i = 0; i < 3; i++) for (var j = 0; j < 3; j++) { if (j == 1) continue outer; r++ } r"
            << "3";
    // continue belongs to the loop and break to the switch. i = 0 and i = 3 reach default, so r is
    // 0 + 3.
    QTest::newRow("switch in a loop")
            << "var r = 0; for (var i = 0; i < 4; i++) switch (i) { case 1: continue; case 2: break; default: r += i } r"
            << "3";
    // let gives each round its own i. If the rewriting moved the variable out of the loop head,
    // the three closures would share one value.
    QTest::newRow("closures of loop variables")
            << "var fs = []; for (let i = 0; i < 3; i++) fs.push(() => i); fs.map(f => f())" << "[0,1,2]";
    // The body is a lone semicolon. The test runs four times, for i = 0 to 3, and the last one
    // fails but still increments, hence 4.
    QTest::newRow("empty loop body") << "var i = 0; while (i++ < 3); i" << "4";
    QTest::newRow("try, catch, finally")
            << "var log = []; try { throw new Error('x') } catch (e) { log.push(e.message) } finally { log.push('f') } log"
            << "[\"x\",\"f\"]";
    QTest::newRow("throw through functions") << "function t() { throw 'e' } var r; try { t() } catch (e) { r = e } r"
                                             << "\"e\"";
    QTest::newRow("an error's kind")
            << "(function() { try { (function() { throw new TypeError('t') })() } catch (e) { return e instanceof TypeError } })()"
            << "true";
    QTest::newRow("return in try with finally") << "(function() { try { return 1 } finally { } })()" << "1";
    QTest::newRow("getters, setters, methods")
            << "var o = { v: 1, get x() { return this.v + 1 }, set x(a) { this.v = a }, m() { return this.x } }; o.x = 5; o.m()"
            << "6";
    QTest::newRow("computed member") << "var k = 'f'; var o = { [k]: function() { return 2 } }; o.f()" << "2";
    QTest::newRow("classes")
            << "class A { constructor(v) { this.v = v } get d() { return this.v * 2 } static s() { return 's' } }"
               " class B extends A { constructor() { super(4) } } [new B().d, A.s()]"
            << "[8,\"s\"]";
    QTest::newRow("generator") << "function* g() { for (let i = 0; i < 3; i++) yield i } [...g()]" << "[0,1,2]";
    // break closes the generator, which resumes at yield 1 only to run its finally block; done
    // turns true there.
    QTest::newRow("generator returning early")
            << "function* g() { try { yield 1; yield 2 } finally { done = true } } var done = false;"
               " for (const v of g()) break; done"
            << "true";
    QTest::newRow("arrows returning objects") << "[1, 2].map(x => ({ x })).map(o => o.x * 2)" << "[2,4]";
    QTest::newRow("default parameter") << "((a, b = (c) => c + 1) => b(a))(1)" << "2";
    QTest::newRow("rest parameter") << "((...all) => all.length)(1, 2, 3)" << "3";
    QTest::newRow("a pattern as parameter") << "(({ a }, ) => a)({ a: 3 })" << "3";
    // The braces after the second arrow's parameter list are a pattern and those around it are
    // parentheses, so neither may be taken for a function body.
    QTest::newRow("an arrow of a pattern as body") << "(() => ({ a }) => a)()({ a: 4 })" << "4";
    QTest::newRow("arrow in an arrow") << "(x => (y) => (z) => x + y + z)(1)(2)(3)" << "6";
    // 'use strict' is a directive only at the start of the body. A call put in front of it would
    // make it a plain string, and this would no longer be undefined.
    QTest::newRow("strict directive") << "(function() { 'use strict'; return this === undefined })()" << "true";
    QTest::newRow("strict directive without semicolon")
            << "(function() { 'use strict'\n return this === undefined })()" << "true";
    // A postfix ++ may not follow a line break, so 'a' ends there and ++x is a statement of its
    // own that makes x 2. Whatever is added after the directive has to keep the two apart.
    QTest::newRow("a directive ended by the line") << "var x = 1; (function () { 'a'\n++x; return x })()" << "2";
    // The body of the loop is n += 1 alone. If the end of the body were placed after ++m, m would
    // come out as 3 instead of 1.
    QTest::newRow("a loop body ended by the line") << "var n = 0, m = 0; while (n < 3) n += 1\n++m; [n, m]" << "[3,1]";
    // The counterpart of the strict rows: code that did not ask for strict mode still gets the
    // global object as this.
    QTest::newRow("sloppy this") << "(function() { return this !== undefined })()" << "true";
    QTest::newRow("regular expression and division") << "var a = 10 / 2 / 1; /b+/.test('abb') && a" << "5";
    QTest::newRow("template") << "var x = 2; `a${x + 1}b${(() => x)()}`" << "\"a3b2\"";
    QTest::newRow("arguments") << "(function() { return arguments.length })(1, 2, 3)" << "3";
    // An arrow has no arguments of its own and reads those of the function around it, here (1, 2).
    // An arrow turned into an ordinary function would see its own empty list.
    QTest::newRow("arguments of an arrow's function") << "(function() { return (() => arguments[1])() })(1, 2)" << "2";
    QTest::newRow("hoisted function") << "(function() { return inner(); function inner() { return 7 } })()" << "7";
    // A direct eval runs in the scope of its caller and finds secret; an indirect one would run in
    // the global scope and fail to find it.
    QTest::newRow("direct eval sees locals") << "(function() { var secret = 3; return eval('secret * 2') })()" << "6";
    QTest::newRow("a strict text") << "'use strict'; (function() { return this === undefined })()" << "true";
    // The names refused further down begin with __$g; these two share the underscores only and
    // have to pass.
    QTest::newRow("a name that begins like the guard's") << "var __quota = 2, __q = 3; __quota * __q" << "6";
    QTest::newRow("a function only called by name")
            << "function fib(n) { return n < 2 ? n : fib(n - 1) + fib(n - 2) } const twice = x => 2 * x; twice(fib(10))" << "110";
    // The line comment after the arrow runs to the end of its line, so text added right behind it
    // would be lost in the comment.
    QTest::newRow("comments") << "(/* a */ x /* b */ => // c\n x + 1)(1)" << "2";
    QTest::newRow("sort with a comparator") << "[3, 1, 2].sort((a, b) => a - b)" << "[1,2,3]";
    QTest::newRow("empty bodies") << "(function() {})(); (() => {})(); [function(){}].length" << "1";
    QTest::newRow("this through an arrow") << "var o = { v: 3, f() { return [1].map(() => this.v)[0] } }; o.f()" << "3";
    QTest::newRow("recursive arrow") << "const fib = n => n < 2 ? n : fib(n - 1) + fib(n - 2); fib(15)" << "610";
    // The source is a whole comma expression, not one function: the function in the middle is
    // called on the way, and the value is the last arrow.
    QTest::newRow("an expression closed early")
            << "(device)=>{return 0;}, (function () { return 5 })(), () => {return 1;}" << "function";
    QTest::newRow("a trigger's form") << "(device)=>{return device.a + 1;}" << "function";
    QTest::newRow("statements closed early") << "(device)=>{return 0;}; var x = 4; x * 2" << "8";
}

// Evaluated as it is and rewritten, each mode, reading the flag or counting: the same value,
// and every run that began ended.
void tst_ScriptInstrument::sameResult()
{
    QFETCH(QString, source);
    QFETCH(QString, expected);
    QCOMPARE(shown(m_engine->evaluate(source)), expected);

    // The rewritten texts are compared with the value written in the row, which the untouched
    // source has just been shown to give.
    for (const Checks checks : { Checks::Flag, Checks::Counted }) {
        const auto expression = ScriptInstrument::instrument(source, Mode::Expression, checks);
        QVERIFY2(expression.ok(), qPrintable(expression.error));
        QJSValue q = handle();
        // Evaluating the text does not run the source yet; it gives a function that does so once
        // it gets a handle. If the text does not evaluate, the message shows the error along with
        // it.
        const QJSValue maker = m_engine->evaluate(expression.text);
        QVERIFY2(maker.isCallable(), qPrintable(shown(maker) + " " + expression.text));
        QCOMPARE(shown(maker.call({ q })), expected);
        // Each e has been matched by an l, also where the source left a function by return or by
        // throw.
        QCOMPARE(q.property(QStringLiteral("runs")).toInt(), 0);

        // As a direct eval inside the description's code: where the handle and the flag (and
        // the count) are in reach.
        const auto nested = ScriptInstrument::instrument(source, Mode::Nested, checks);
        QVERIFY2(nested.ok(), qPrintable(nested.error));
        // A fresh handle, so that counters from the expression run do not carry over.
        q = handle();
        // The eval has to be a direct one, called by its own name, for the text to see the
        // parameter __$gq and the two variables. The flag starts at 1 (up) and the count at 0
        // (spent).
        const QJSValue evaluate =
                m_engine->evaluate(QStringLiteral("(function (__$gq, text) { var __$gs = 1, __$gk = 0; return eval(text) })"));
        QCOMPARE(shown(evaluate.call({ q, nested.text })), expected);
        QCOMPARE(q.property(QStringLiteral("runs")).toInt(), 0);
    }
}

void tst_ScriptInstrument::ticks_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<int>("ticks");
    // Rounds count, not tests of the condition: five rounds give 5, although i < 5 is evaluated
    // six times.
    QTest::newRow("for") << "for (let i = 0; i < 5; i++) {}" << 5;
    QTest::newRow("for without braces") << "for (let i = 0; i < 5; i++) ;" << 5;
    QTest::newRow("while") << "var i = 0; while (i < 5) i++" << 5;
    QTest::newRow("do") << "var i = 0; do i++; while (i < 5)" << 5;
    QTest::newRow("for of") << "for (const x of [1, 2, 3, 4, 5]) x" << 5;
    QTest::newRow("function calls") << "[1, 2, 3].forEach(function () {})" << 3;
    QTest::newRow("arrow calls") << "[1, 2, 3].map(x => x)" << 3;
    // One tick for entering the function and four for the rounds.
    QTest::newRow("a loop in a function") << "(function () { for (let i = 0; i < 4; i++) {} })()" << 5;
    // Neither calls nor loops: nothing to count.
    QTest::newRow("generator") << "function* g() { yield 1; yield 2 } [...g()]" << 0;
    // Two rounds and nothing for the generator itself, as in the row above.
    QTest::newRow("generator with a loop") << "function* g() { for (let i = 0; i < 2; i++) yield i } [...g()]" << 2;
    // f(3), f(2), f(1) and f(0) are four entries, the last of which makes no further call.
    QTest::newRow("a function only called by name, calling") << "function f(n) { return n ? f(n - 1) : 0 } f(3)" << 4;
    // f is entered twice here, yet a function that is only called by name and makes no call itself
    // carries no tick.
    QTest::newRow("a function only called by name, calling nothing") << "function f(n) { return n + 1 } f(f(3))" << 0;
    // A function expression ticks at each entry: n = 4, 3, 2, 1, 0.
    QTest::newRow("recursion") << "(function f(n) { return n ? f(n - 1) : 0 })(4)" << 5;
}

// Every loop turn and every call counts a tick, so that nothing loops unheard.
void tst_ScriptInstrument::ticks()
{
    QFETCH(QString, source);
    QFETCH(int, ticks);
    // Checks are left at their default; the counting variant has a test of its own below.
    const auto nested = ScriptInstrument::instrument(source, Mode::Expression);
    QVERIFY2(nested.ok(), qPrintable(nested.error));
    // The flag stays up: every round and every entry calls.
    const QJSValue q = handle();
    // The argument and q refer to the same script object, so the counters the script raises can be
    // read from q afterwards.
    const QJSValue result = m_engine->evaluate(nested.text).call({ q });
    QVERIFY2(!result.isError(), qPrintable(result.toString()));
    QCOMPARE(q.property(QStringLiteral("ticks")).toInt(), ticks);
}

void tst_ScriptInstrument::countedChecks_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<int>("up");
    QTest::addColumn<int>("budget");
    QTest::addColumn<int>("checks");
    QTest::addColumn<int>("enters");
    // The count starts spent, so round 1 calls and gets 9; rounds 2 to 10 use that up and round 11
    // calls again. Calls fall on rounds 1, 11, 21 up to 91, which makes 10.
    QTest::newRow("100 rounds, 9 let by between calls") << "for (let i = 0; i < 100; i++) {}" << 0 << 9 << 10 << 0;
    // A budget of 0 is spent at once, so each round calls.
    QTest::newRow("100 rounds, none let by") << "var i = 0; while (i < 100) i++" << 0 << 0 << 100 << 0;
    // The entry is counted with the rounds, giving 101 points. The calls fall on points 1, 11 up
    // to 101, one more than without the function.
    QTest::newRow("rounds of a loop in a function") << "(function () { for (let i = 0; i < 100; i++) {} })()" << 0 << 9 << 11 << 0;
    // An entry counts as a round does; with the flag up it also begins a run.
    QTest::newRow("calls, the flag down") << "[1, 2, 3, 4, 5].map(x => x)" << 0 << 1000 << 1 << 0;
    // The five entries share one check, since its budget of 1000 outlasts them, but each one calls
    // e as well.
    QTest::newRow("calls, the flag up") << "[1, 2, 3, 4, 5].map(x => x)" << 1 << 1000 << 1 << 5;
    // f(99) down to f(0) are 100 entries, and one in ten calls: 10. None reaches e while the flag
    // is down.
    QTest::newRow("recursion only called by name") << "function f(n) { return n ? f(n - 1) : 0 } f(99)" << 0 << 9 << 10 << 0;
}

// Where the script counts, it calls the handle once its count is spent, and takes the next
// count from it; an entry calls at once only while the guard keeps the flag up.
void tst_ScriptInstrument::countedChecks()
{
    QFETCH(QString, source);
    QFETCH(int, up);
    QFETCH(int, budget);
    QFETCH(int, checks);
    QFETCH(int, enters);
    const auto rewritten = ScriptInstrument::instrument(source, Mode::Expression, Checks::Counted);
    QVERIFY2(rewritten.ok(), qPrintable(rewritten.error));
    QJSValue q = handle();
    // Both have to be set before the call: w hands up to the script's setter, and t returns budget
    // from the first check on.
    q.setProperty(QStringLiteral("up"), up);
    q.setProperty(QStringLiteral("budget"), budget);
    const QJSValue result = m_engine->evaluate(rewritten.text).call({ q });
    QVERIFY2(!result.isError(), qPrintable(result.toString()));
    QCOMPARE(q.property(QStringLiteral("checks")).toInt(), checks);
    QCOMPARE(q.property(QStringLiteral("enters")).toInt(), enters);
}

// A stop is not an error of the description's: while it stands, its catch blocks pass it on.
void tst_ScriptInstrument::stopPassesCatch()
{
    // There is no loop and no function here, so what can bring the stop out is the way through the
    // catch block.
    const QString source = QStringLiteral("var r = 'none'; try { throw new Error('own') } catch (e) { r = 'caught' } r");
    const auto rewritten = ScriptInstrument::instrument(source, Mode::Expression);
    QVERIFY(rewritten.ok());
    const QJSValue maker = m_engine->evaluate(rewritten.text);
    QJSValue q = handle();
    // With no stop set, the catch block works as written; this shows that the same text does reach
    // it.
    QCOMPARE(maker.call({ q }).toString(), QStringLiteral("caught"));
    const QJSValue stop = m_engine->newErrorObject(QJSValue::GenericError, QStringLiteral("stopped"));
    q = handle();
    q.setProperty(QStringLiteral("stop"), stop);
    const QJSValue thrown = maker.call({ q });
    QVERIFY(thrown.isError());
    // The very object that was set has to come out, not a copy or a new error with the same
    // message.
    QVERIFY(thrown.strictlyEquals(stop));
}

void tst_ScriptInstrument::refused_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("line");
    // Lines count from 1 in the source as written, so the rows that open with a line break expect
    // 2.
    QTest::newRow("the handle's name") << "var __$gq = 1" << "the name __$gq is reserved" << 1;
    QTest::newRow("the flag") << "__$gs = 0" << "the name __$gs is reserved" << 1;
    QTest::newRow("a function") << "\nfunction __$gx() {}" << "the name __$gx is reserved" << 2;
    QTest::newRow("a parameter") << "(__$gq) => 1" << "the name __$gq is reserved" << 1;
    QTest::newRow("a catch") << "try {} catch (__$gr) {}" << "the name __$gr is reserved" << 1;
    // A local of that name would hide the flag from the loops inside its scope.
    QTest::newRow("a name taken out of an object") << "const { __$gs } = { __$gs: 0 }" << "the name __$gs is reserved" << 1;
    QTest::newRow("a name taken out of an object under its key")
            << "\nconst { a: __$gs } = { a: 0 }" << "the name __$gs is reserved" << 2;
    // Inside `with`, the object's properties would answer for the flag and the handle: a proxy
    // answers for every name.
    QTest::newRow("with") << "var o = {};\nwith (o) { for (;;) {} }" << "a device's script may not use with" << 2;
    // The engine refuses it; in the block the rewriting adds around a body it would run.
    QTest::newRow("a parameter declared again")
            << "(function f(x) {\n let x })" << "Identifier x has already been declared" << 2;
    QTest::newRow("a parameter of an arrow declared again")
            << "[1].map((a, b) => { const b = 2; return a })" << "Identifier b has already been declared" << 1;
    QTest::newRow("does not parse") << "1;\n2;\nvar = 1" << "Expected token" << 3;
}

// What the guard cannot vouch for does not run: the engine would refuse what does not parse,
// and the handle is the guard's.
void tst_ScriptInstrument::refused()
{
    QFETCH(QString, source);
    QFETCH(QString, error);
    QFETCH(int, line);
    // The verdict, its message and its line do not depend on the mode or on the way of checking.
    for (const Mode mode : { Mode::Expression, Mode::Nested }) {
        for (const Checks checks : { Checks::Flag, Checks::Counted }) {
            const auto result = ScriptInstrument::instrument(source, mode, checks);
            QVERIFY(!result.ok());
            // Just the beginning is compared, so a message may go on after the expected words.
            QVERIFY2(result.error.startsWith(error), qPrintable(result.error));
            QCOMPARE(result.errorLine, line);
            // A refusal leaves no text behind, so a caller cannot run a half rewritten script by
            // mistake.
            QVERIFY(result.text.isEmpty());
        }
    }
}

// An error names the line the description wrote it on.
void tst_ScriptInstrument::linesStay()
{
    for (const QString &source : { QStringLiteral("(function() {\n\n throw new Error('x') })()"),
                                   QStringLiteral("var a = 1;\nfor (var i = 0; i < 2; i++)\n  a++;\nthrow new Error('x')") }) {
        // The engine's own line for the untouched source is the measure, so no number is fixed
        // here.
        const QJSValue plain = m_engine->evaluate(source);
        QVERIFY(plain.isError());
        const auto rewritten = ScriptInstrument::instrument(source, Mode::Expression);
        QVERIFY(rewritten.ok());
        const QJSValue thrown = m_engine->evaluate(rewritten.text).call({ handle() });
        QVERIFY(thrown.isError());
        QCOMPARE(thrown.property(QStringLiteral("lineNumber")).toInt(), plain.property(QStringLiteral("lineNumber")).toInt());
    }
}

// A direct eval in the description's script hands its text to the guard first; eval in
// parentheses too, where the engine takes it for a direct one, and else it goes to the guard's
// own global eval.
void tst_ScriptInstrument::parenthesizedEval()
{
    const QString source = QStringLiteral("(function () { var x = 2; return (eval)('x * ' + 3) })()");
    // With Direct the callee stays (eval) and its argument is wrapped in i.
    const auto direct = ScriptInstrument::instrument(source, Mode::Expression, Checks::Flag,
                                                     ScriptInstrument::ParenthesizedEval::Direct);
    QVERIFY2(direct.ok(), qPrintable(direct.error));
    QVERIFY2(direct.text.contains(QStringLiteral("(eval)(__$gq.i('x * ' + 3))")), qPrintable(direct.text));
    QJSValue q = handle();
    m_engine->evaluate(direct.text).call({ q });
    const QJSValue inners = q.property(QStringLiteral("inners"));
    QCOMPARE(inners.property(QStringLiteral("length")).toInt(), 1);
    // i receives the argument after it has been evaluated, so the two parts arrive joined.
    QCOMPARE(inners.property(0).toString(), QStringLiteral("x * 3"));

    // Without the fourth argument the callee is replaced and the argument stays as it was. The
    // text is compared but not run, because the handle built here has no eval member.
    const auto indirect = ScriptInstrument::instrument(source, Mode::Expression);
    QVERIFY2(indirect.ok(), qPrintable(indirect.error));
    QVERIFY2(indirect.text.contains(QStringLiteral("(__$gq.eval)('x * ' + 3)")), qPrintable(indirect.text));
}

// A direct eval in the description's script hands its text to the guard first.
void tst_ScriptInstrument::nestedEval()
{
    const auto rewritten = ScriptInstrument::instrument(QStringLiteral("var x = 2; eval('x * ' + 3)"), Mode::Expression);
    QVERIFY(rewritten.ok());
    const QJSValue q = handle();
    // 2 * 3: eval works on what i returns, and x is still found, so the call has remained a direct
    // eval in the scope of the script.
    QCOMPARE(m_engine->evaluate(rewritten.text).call({ q }).toInt(), 6);
    const QJSValue inners = q.property(QStringLiteral("inners"));
    QCOMPARE(inners.property(QStringLiteral("length")).toInt(), 1);
    QCOMPARE(inners.property(0).toString(), QStringLiteral("x * 3"));
}

QTEST_GUILESS_MAIN(tst_ScriptInstrument)

#include "tst_scriptinstrument.moc"
