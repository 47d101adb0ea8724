#include "scriptinstrument.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QDebug>
#include <QHash>
#include <QList>
#include <QSet>

#include <algorithm>
#include <limits>

// The engine's own parser: what it accepts is exactly what the engine would run.
#include <private/qqmljsast_p.h>
#include <private/qqmljsastvisitor_p.h>
#include <private/qqmljsengine_p.h>
#include <private/qqmljslexer_p.h>
#include <private/qqmljsparser_p.h>

using namespace QQmlJS;

namespace {

// What the rewritten script writes: the flag's read on every round and every entry, and a
// call to the guard when it is up.
const QString checkText = QStringLiteral("if(__$gs)__$gq.t();");
// A function the program may call: entered outside any run, it begins one, which ends with it.
// Entered by the engine (a timer, a signal, a deferred call) while the description is held
// back, it waits: it gives back what stands for its value and is made later.
const QString enterText = QStringLiteral("var __$gr=__$gs&&__$gq.e();if(__$gr<0)return __$gq.h();try{");
const QString leaveText = QStringLiteral("}finally{if(__$gr)__$gq.l(__$gr)}");
// A stop is no error of the description's: its catch blocks let it through.
const QString catchText = QStringLiteral("if(__$gs)__$gq.c();");
// Where no thread of the guard's writes the flag, the script counts: each round and each entry
// counts down a count of the text's own, and once it is spent the handle gives the next (as
// many checks as take about a millisecond). The guard sets the flag itself, through a function
// the text hands it, as a run begins and ends: up outside a run, so that an entry there begins
// one at once.
const QString countedCheckText = QStringLiteral("if(--__$gk<0)__$gk=__$gq.t();");
const QString countedEnterText =
        QStringLiteral("var __$gr=__$gs&&__$gq.e();if(__$gr<0)return __$gq.h();if(--__$gk<0)__$gk=__$gq.t();try{");

struct Edit
{
    int offset;
    // At one offset, what opens comes before what closes (an empty body opens and closes there);
    // outer opens first, inner closes first.
    int phase;
    int order;
    QString text;
};

// The first look: which functions only the description calls. A function bound to a name
// that is declared once and only ever called by that name, never passed, stored or read, is
// entered from the description's own frames alone: it is part of its caller's run.
class Scan : public AST::Visitor
{
public:
    QHash<QStringView, int> declared;
    QHash<QStringView, int> references;
    QHash<QStringView, int> calls;
    QSet<const AST::Node *> callees;
    // A function, and the name it is bound to.
    QHash<const AST::FunctionExpression *, QStringView> bound;
    // eval or arguments can reach any function by name.
    bool dynamic = false;

    bool onlyCalled(const AST::FunctionExpression *function) const
    {
        if (dynamic || function->isGenerator)
            return false;
        const auto found = bound.constFind(function);
        if (found == bound.constEnd() || found->isEmpty())
            return false;
        const QStringView name = *found;
        return declared.value(name) == 1 && references.value(name) == calls.value(name);
    }

    void throwRecursionDepthError() override { }

    bool visit(AST::FunctionDeclaration *node) override
    {
        ++declared[node->name];
        bound.insert(node, node->name);
        return true;
    }
    bool visit(AST::FunctionExpression *node) override
    {
        if (!node->name.isEmpty())
            ++declared[node->name];
        return true;
    }
    bool visit(AST::PatternElement *node) override
    {
        if (!node->bindingIdentifier.isEmpty()) {
            ++declared[node->bindingIdentifier];
            if (node->isVariableDeclaration()) {
                if (auto *function = AST::cast<AST::FunctionExpression *>(node->initializer))
                    bound.insert(function, node->bindingIdentifier);
            }
        }
        return true;
    }
    bool visit(AST::ClassDeclaration *node) override
    {
        ++declared[node->name];
        return true;
    }
    bool visit(AST::ClassExpression *node) override
    {
        if (!node->name.isEmpty())
            ++declared[node->name];
        return true;
    }
    bool visit(AST::CallExpression *node) override
    {
        if (!node->isOptional && AST::cast<AST::IdentifierExpression *>(node->base))
            callees.insert(node->base);
        return true;
    }
    bool visit(AST::IdentifierExpression *node) override
    {
        if (node->name == QLatin1String("eval") || node->name == QLatin1String("arguments"))
            dynamic = true;
        ++references[node->name];
        if (callees.contains(node))
            ++calls[node->name];
        return true;
    }
};

// Whether a function's own body calls anything (its nested functions aside): one that does
// not cannot loop but by its own loops, which check themselves.
class Calls : public AST::Visitor
{
public:
    bool found = false;

    void throwRecursionDepthError() override { found = true; }
    bool preVisit(AST::Node *) override { return !found; }

    bool visit(AST::FunctionExpression *) override { return false; }
    bool visit(AST::FunctionDeclaration *) override { return false; }
    bool visit(AST::CallExpression *) override { return found = true, false; }
    bool visit(AST::NewExpression *) override { return found = true, false; }
    bool visit(AST::NewMemberExpression *) override { return found = true, false; }
    bool visit(AST::TaggedTemplate *) override { return found = true, false; }

    static bool in(AST::FunctionExpression *function)
    {
        Calls calls;
        for (AST::StatementList *it = function->body; it && !calls.found; it = it->next) {
            if (it->statement)
                it->statement->accept(&calls);
        }
        if (function->formals && !calls.found)
            function->formals->accept(&calls);
        return calls.found;
    }
};

// A direct eval's callee, as the engine takes it: eval itself, called plainly; in parentheses
// as the engine in use takes it (the language makes it direct, Qt 6.4's engine indirect);
// optionally called, it is indirect.
AST::IdentifierExpression *directEval(AST::CallExpression *call, ScriptInstrument::ParenthesizedEval parenthesized)
{
    if (call->isOptional)
        return nullptr;
    AST::ExpressionNode *base = call->base;
    while (parenthesized == ScriptInstrument::ParenthesizedEval::Direct && AST::cast<AST::NestedExpression *>(base))
        base = AST::cast<AST::NestedExpression *>(base)->expression;
    auto *callee = AST::cast<AST::IdentifierExpression *>(base);
    return callee && callee->name == QLatin1String("eval") ? callee : nullptr;
}

class Rewriter : public AST::Visitor
{
public:
    Rewriter(const QString &source, const Scan &scan, bool nested, bool counted,
             ScriptInstrument::ParenthesizedEval parenthesized)
        : m_source(source)
        , m_scan(scan)
        , m_nested(nested)
        , m_parenthesized(parenthesized)
        , m_check(counted ? countedCheckText : checkText)
        , m_enter(counted ? countedEnterText : enterText)
    {
    }

    QList<Edit> edits;
    QString error;
    int errorLine = 0;
    // An eval in parentheses taken as direct: the engine finds the names of its text only in
    // contexts, where a plain direct eval puts them all.
    bool parenthesizedEval = false;

    bool preVisit(AST::Node *) override
    {
        ++m_depth;
        return error.isEmpty();
    }
    void postVisit(AST::Node *) override { --m_depth; }

    void throwRecursionDepthError() override { fail(QStringLiteral("the script is nested too deeply"), 0); }

    bool visit(AST::FunctionExpression *node) override
    {
        function(node);
        return true;
    }
    bool visit(AST::FunctionDeclaration *node) override
    {
        function(node);
        return true;
    }

    bool visit(AST::ForStatement *node) override
    {
        loopBody(node->statement, int(node->rparenToken.end()));
        return true;
    }
    bool visit(AST::ForEachStatement *node) override
    {
        loopBody(node->statement, int(node->rparenToken.end()));
        return true;
    }
    bool visit(AST::WhileStatement *node) override
    {
        loopBody(node->statement, int(node->rparenToken.end()));
        return true;
    }
    bool visit(AST::DoWhileStatement *node) override
    {
        loopBody(node->statement, int(node->doToken.end()));
        return true;
    }

    bool visit(AST::Catch *node) override
    {
        if (node->statement)
            open(node->statement->lbraceToken.end(), catchText);
        if (node->patternElement)
            reserved(node->patternElement->bindingIdentifier, node->patternElement->identifierToken);
        return true;
    }

    bool visit(AST::CallExpression *node) override
    {
        // A direct eval: the text it runs is rewritten too, and it stays direct.
        if (AST::IdentifierExpression *callee = directEval(node, m_parenthesized)) {
            m_directEvals.insert(callee);
            parenthesizedEval = parenthesizedEval || AST::cast<AST::NestedExpression *>(node->base);
            if (node->arguments && !node->arguments->isSpreadElement && node->arguments->expression) {
                // An arrow's first location leaves out its parenthesis: the call's own is exact.
                open(int(node->lparenToken.end()), QStringLiteral("__$gq.i("));
                close(int(node->arguments->expression->lastSourceLocation().end()), QStringLiteral(")"));
            }
        }
        return true;
    }

    bool visit(AST::IdentifierExpression *node) override
    {
        reserved(node->name, node->identifierToken);
        // eval other than called directly (under another name, optionally called) runs its
        // text in the global scope: the guard's own eval rewrites it first.
        if (node->name == QLatin1String("eval") && !m_directEvals.contains(node))
            open(int(node->identifierToken.begin()), QStringLiteral("__$gq."));
        return true;
    }
    bool visit(AST::PatternElement *node) override
    {
        reserved(node->bindingIdentifier, node->identifierToken);
        return true;
    }
    // A name bound by taking an object apart: `{ x }`, `{ key: x }`.
    bool visit(AST::PatternProperty *node) override
    {
        reserved(node->bindingIdentifier,
                 node->identifierToken.isValid() ? node->identifierToken : node->lastSourceLocation());
        return true;
    }
    // Inside `with`, an object of the description's would answer for the flag's and the
    // handle's names: a proxy that has every name escapes whatever they are.
    bool visit(AST::WithStatement *node) override
    {
        fail(QStringLiteral("a device's script may not use with"), int(node->withToken.startLine));
        return false;
    }
    bool visit(AST::ClassExpression *node) override
    {
        reserved(node->name, node->identifierToken);
        return true;
    }
    bool visit(AST::ClassDeclaration *node) override
    {
        reserved(node->name, node->identifierToken);
        return true;
    }

    void open(int offset, const QString &text) { edits.append({ offset, 0, m_depth, text }); }
    void close(int offset, const QString &text) { edits.append({ offset, 1, -m_depth, text }); }

private:
    void fail(const QString &message, int line)
    {
        if (error.isEmpty()) {
            error = message;
            errorLine = line;
        }
    }

    void reserved(QStringView name, const SourceLocation &where)
    {
        if (name.startsWith(ScriptInstrument::reservedPrefix()))
            fail(QStringLiteral("the name %1 is reserved").arg(name.toString()), int(where.startLine));
    }

    QChar at(quint32 offset) const { return offset < quint32(m_source.size()) ? m_source.at(offset) : QChar(); }

    // Where the parser put a semicolon in, its place is that of the next token: the statement
    // then ends with its last token of its own. `bare`: it ends with such a semicolon standing
    // alone, an empty statement the text does not show.
    int statementEnd(AST::Statement *statement, bool *bare) const
    {
        const SourceLocation last = statement->lastSourceLocation();
        if (at(last.begin()) == QLatin1Char(';') || at(last.begin()) == QLatin1Char('}'))
            return int(last.end());
        if (auto *expression = AST::cast<AST::ExpressionStatement *>(statement))
            return int(expression->expression->lastSourceLocation().end());
        if (auto *thrown = AST::cast<AST::ThrowStatement *>(statement))
            return int(thrown->expression->lastSourceLocation().end());
        if (auto *returned = AST::cast<AST::ReturnStatement *>(statement))
            return int(returned->expression ? returned->expression->lastSourceLocation().end() : returned->returnToken.end());
        if (auto *debugger = AST::cast<AST::DebuggerStatement *>(statement))
            return int(debugger->debuggerToken.end());
        if (auto *stop = AST::cast<AST::BreakStatement *>(statement))
            return int(stop->identifierToken.isValid() ? stop->identifierToken.end() : stop->breakToken.end());
        if (auto *next = AST::cast<AST::ContinueStatement *>(statement))
            return int(next->identifierToken.isValid() ? next->identifierToken.end() : next->continueToken.end());
        if (auto *loop = AST::cast<AST::DoWhileStatement *>(statement))
            return int(loop->rparenToken.end());
        // A statement that ends with another ends where that one does.
        if (auto *loop = AST::cast<AST::WhileStatement *>(statement))
            return statementEnd(loop->statement, bare);
        if (auto *loop = AST::cast<AST::ForStatement *>(statement))
            return statementEnd(loop->statement, bare);
        if (auto *loop = AST::cast<AST::ForEachStatement *>(statement))
            return statementEnd(loop->statement, bare);
        if (auto *branch = AST::cast<AST::IfStatement *>(statement))
            return statementEnd(branch->ko ? branch->ko : branch->ok, bare);
        if (auto *labelled = AST::cast<AST::LabelledStatement *>(statement))
            return statementEnd(labelled->statement, bare);
        // A semicolon put in where nothing stood has no token of its own at all.
        if (AST::cast<AST::EmptyStatement *>(statement)) {
            *bare = true;
            return int(last.begin());
        }
        return int(last.end());
    }

    // A parameter named again by a let, const or class at the top of the body is an error the
    // engine reports; inside the block the rewriting adds it would be none.
    void redeclared(AST::FunctionExpression *node)
    {
        if (!node->formals)
            return;
        const AST::BoundNames parameters = node->formals->boundNames();
        for (AST::StatementList *it = node->body; it; it = it->next) {
            QStringView name;
            SourceLocation where;
            if (auto *variables = AST::cast<AST::VariableStatement *>(it->statement)) {
                for (AST::VariableDeclarationList *list = variables->declarations; list; list = list->next) {
                    if (!list->declaration || !list->declaration->isLexicallyScoped())
                        continue;
                    AST::BoundNames names;
                    list->declaration->boundNames(&names);
                    for (const AST::BoundName &each : std::as_const(names)) {
                        if (parameters.contains(each.id)) {
                            fail(QStringLiteral("Identifier %1 has already been declared").arg(each.id),
                                 int(list->declaration->firstSourceLocation().startLine));
                            return;
                        }
                    }
                }
            } else if (auto *declaration = AST::cast<AST::ClassDeclaration *>(it->statement)) {
                name = declaration->name;
                where = declaration->identifierToken;
            }
            if (!name.isEmpty() && parameters.contains(name.toString())) {
                fail(QStringLiteral("Identifier %1 has already been declared").arg(name.toString()), int(where.startLine));
                return;
            }
        }
    }

    void function(AST::FunctionExpression *node)
    {
        reserved(node->name, node->identifierToken);
        // A generator keeps its frame while it waits, and one the description only calls is
        // part of its caller's run: the flag's read is enough.
        const bool first = !node->isGenerator && (m_nested || !m_scan.onlyCalled(node));
        // One that calls nothing either cannot run long: it needs nothing at all.
        if (!first && !Calls::in(node))
            return;
        const QString enter = first ? m_enter : m_check;
        const QString leave = first ? leaveText : QString();
        if (first)
            redeclared(node);
        // An arrow's body is a block when a brace follows its `=>`; else it is one expression.
        int arrow = -1;
        if (node->isArrowFunction) {
            arrow = arrowBodyBegin(node);
            const int firstChar = arrow < 0 ? -1 : skipBlank(arrow);
            if (firstChar < 0) {
                fail(QStringLiteral("an arrow function this parser does not know"), int(node->lbraceToken.startLine));
                return;
            }
            arrow = at(quint32(firstChar)) == QLatin1Char('{') ? -1 : arrow;
        }
        if (arrow >= 0) {
            auto *ret = node->body && !node->body->next ? AST::cast<AST::ReturnStatement *>(node->body->statement) : nullptr;
            if (!ret || !ret->expression) {
                fail(QStringLiteral("an arrow function without a body"), int(node->lbraceToken.startLine));
                return;
            }
            open(arrow, QLatin1Char('{') + enter + QStringLiteral("return ("));
            close(int(ret->expression->lastSourceLocation().end()), QStringLiteral(");") + leave + QLatin1Char('}'));
            return;
        }
        // Directives stay first, or they would be no directives. Ours go right after the last
        // one's text: a directive may end without its semicolon, and where the parser put one
        // in, its place is that of the next token.
        int begin = int(node->lbraceToken.end());
        bool directives = false;
        for (AST::StatementList *it = node->body; it; it = it->next) {
            auto *statement = AST::cast<AST::ExpressionStatement *>(it->statement);
            if (!statement || !AST::cast<AST::StringLiteral *>(statement->expression))
                break;
            begin = int(statement->expression->lastSourceLocation().end());
            directives = true;
        }
        open(begin, directives ? QLatin1Char(';') + enter : enter);
        if (!leave.isEmpty())
            close(int(node->rbraceToken.begin()), leave);
    }

    // `head` is where the loop's head ends, right before its body.
    void loopBody(AST::Statement *body, int head)
    {
        if (!body)
            return;
        if (auto *block = AST::cast<AST::Block *>(body)) {
            open(int(block->lbraceToken.end()), m_check);
            return;
        }
        // One statement becomes a block of the tick and that statement.
        open(head, QLatin1Char('{') + m_check);
        bool bare = false;
        const int end = statementEnd(body, &bare);
        close(end, bare ? QStringLiteral(";}") : QStringLiteral("}"));
    }

    // Skips blanks and comments from `at`; -1 when the text ends in a comment.
    int skipBlank(int at) const
    {
        const int size = int(m_source.size());
        while (at < size) {
            const QChar c = m_source.at(at);
            if (c.isSpace()) {
                ++at;
            } else if (c == QLatin1Char('/') && at + 1 < size && m_source.at(at + 1) == QLatin1Char('/')) {
                while (at < size && m_source.at(at) != QLatin1Char('\n') && m_source.at(at) != QLatin1Char('\r'))
                    ++at;
            } else if (c == QLatin1Char('/') && at + 1 < size && m_source.at(at + 1) == QLatin1Char('*')) {
                const int end = int(m_source.indexOf(QStringLiteral("*/"), at + 2));
                if (end < 0)
                    return -1;
                at = end + 2;
            } else {
                break;
            }
        }
        return at;
    }

    // Where an arrow's body begins: right after its `=>`. Between the parameters and the
    // arrow there are only their parentheses, a trailing comma, blanks and comments.
    int arrowBodyBegin(AST::FunctionExpression *node) const
    {
        int at = node->formals ? int(node->formals->lastSourceLocation().end()) : int(node->functionToken.begin());
        for (;;) {
            at = skipBlank(at);
            if (at < 0 || at + 1 >= int(m_source.size()))
                return -1;
            const QChar c = m_source.at(at);
            if (c == QLatin1Char('(') || c == QLatin1Char(')') || c == QLatin1Char(',')) {
                ++at;
                continue;
            }
            if (c == QLatin1Char('=') && m_source.at(at + 1) == QLatin1Char('>'))
                return at + 2;
            return -1;
        }
    }

    const QString &m_source;
    const Scan &m_scan;
    const bool m_nested;
    const ScriptInstrument::ParenthesizedEval m_parenthesized;
    const QString m_check;
    const QString m_enter;
    QSet<const AST::IdentifierExpression *> m_directEvals;
    int m_depth = 0;
};

struct Parsed
{
    Engine engine;
    Lexer lexer { &engine };
    Parser parser { &engine };
    bool ok = false;
    QString error;
    int errorLine = 0;

    explicit Parsed(const QString &source)
    {
        engine.setCode(source);
        lexer.setCode(source, 1, false);
        ok = parser.parseProgram();
        if (!ok) {
            const auto messages = parser.diagnosticMessages();
            error = messages.isEmpty() ? QStringLiteral("the script does not parse") : messages.first().message;
            errorLine = messages.isEmpty() ? 0 : int(messages.first().loc.startLine);
        }
    }
};

QString apply(const QString &source, QList<Edit> edits)
{
    std::stable_sort(edits.begin(), edits.end(), [](const Edit &a, const Edit &b) {
        if (a.offset != b.offset)
            return a.offset < b.offset;
        if (a.phase != b.phase)
            return a.phase < b.phase;
        return a.order < b.order;
    });
    QString out;
    qsizetype extra = 0;
    for (const Edit &edit : edits)
        extra += edit.text.size();
    out.reserve(source.size() + extra);
    int at = 0;
    for (const Edit &edit : edits) {
        const int offset = std::clamp(edit.offset, at, int(source.size()));
        out.append(QStringView(source).mid(at, offset - at));
        out.append(edit.text);
        at = offset;
    }
    out.append(QStringView(source).mid(at));
    return out;
}

} // namespace

namespace ScriptInstrument {

Result instrument(const QString &source, Mode mode, Checks checks, ParenthesizedEval parenthesized)
{
    Result result;
    Parsed parsed(source);
    if (!parsed.ok) {
        result.error = parsed.error;
        result.errorLine = parsed.errorLine;
        return result;
    }
    AST::Node *root = parsed.parser.rootNode();
    Scan scan;
    if (root)
        root->accept(&scan);
    Rewriter rewriter(source, scan, mode == Mode::Nested, checks == Checks::Counted, parenthesized);
    if (root)
        root->accept(&rewriter);
    if (!rewriter.error.isEmpty()) {
        result.error = rewriter.error;
        result.errorLine = rewriter.errorLine;
        return result;
    }

    // What we wrote must parse, or we would run something else than the description says.
    const QString body = apply(source, rewriter.edits);
    Parsed check(body);
    if (!check.ok) {
        if (qEnvironmentVariableIsSet("QUORVEL_INSTRUMENT_DEBUG"))
            qWarning().noquote() << body;
        result.error = QStringLiteral("the script cannot be guarded: ") + check.error;
        result.errorLine = check.errorLine;
        return result;
    }
    if (mode == Mode::Nested) {
        result.text = body;
        return result;
    }

    // An arrow, so that the text has no `arguments` of its own to hand the handle out by; the
    // flag (or the count) is its variable, which the description's functions share.
    // An eval in parentheses runs its text, rewritten, where the engine finds the names it keeps
    // in contexts: an arrow that names the handle and the flag keeps them in one.
    const QString keep = !rewriter.parenthesizedEval ? QString()
            : checks == Checks::Counted          ? QStringLiteral("()=>[__$gq,__$gs,__$gk];")
                                                 : QStringLiteral("()=>[__$gq,__$gs];");
    const QString head = checks == Checks::Counted
            ? QStringLiteral("((__$gq)=>{var __$gs=1,__$gk=0;__$gq.w(__$gv=>{__$gs=__$gv;__$gk=0});%1return ").arg(keep)
            : QStringLiteral("((__$gq)=>{var __$gs=1;%1return ").arg(keep);
    auto *program = AST::cast<AST::Program *>(root);
    AST::StatementList *statements = program ? program->statements : nullptr;
    auto *statement = statements && !statements->next ? AST::cast<AST::ExpressionStatement *>(statements->statement)
                                                     : nullptr;
    QString text;
    if (statement && statement->expression) {
        QList<Edit> edits = rewriter.edits;
        // From the very beginning: an arrow's first location leaves out its parenthesis.
        edits.append({ 0, 0, std::numeric_limits<int>::min(), head + QLatin1Char('(') });
        edits.append({ int(statement->expression->lastSourceLocation().end()), 1, std::numeric_limits<int>::max(),
                       QStringLiteral(");})") });
        text = apply(source, edits);
        if (!Parsed(text).ok)
            text.clear();
    }
    // Statements, a directive among them: the program runs as it is, for its completion value.
    if (text.isEmpty()) {
        const QByteArray json = QJsonDocument(QJsonArray { QJsonValue(body) }).toJson(QJsonDocument::Compact);
        text = head + QStringLiteral("eval(%1);})").arg(QString::fromUtf8(json.mid(1, json.size() - 2)));
    }
    result.text = text;
    return result;
}

} // namespace ScriptInstrument
