#include "scriptinstrument.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QList>
#include <QDebug>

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

// A function entered: the depth of the description's frames, and a run when it is the first;
// while a stop stands, the guard decides whether this entry may run at all.
const QString enterText = QStringLiteral("try{if(__q.d++===__q.m||__q.z)__q.g.enter();");
const QString tickText = QStringLiteral("if(++__q.n>__q.k)__q.g.tick();");
const QString leaveText = QStringLiteral("}finally{if(--__q.d===__q.m)__q.g.leave()}");
// A stop is no error of the description's: its catch blocks let it through.
const QString catchText = QStringLiteral("if(__q.z)throw __q.z;");

struct Edit
{
    int offset;
    // At one offset, what opens comes before what closes (an empty body opens and closes there);
    // outer opens first, inner closes first.
    int phase;
    int order;
    QString text;
};

class Rewriter : public AST::Visitor
{
public:
    explicit Rewriter(const QString &source) : m_source(source) { }

    QList<Edit> edits;
    QString error;
    int errorLine = 0;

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
        auto *callee = AST::cast<AST::IdentifierExpression *>(node->base);
        if (callee && callee->name == QLatin1String("eval") && node->arguments && !node->arguments->isSpreadElement
            && node->arguments->expression) {
            // An arrow's first location leaves out its parenthesis: the call's own is exact.
            open(int(node->lparenToken.end()), QStringLiteral("__q.g.inner("));
            close(int(node->arguments->expression->lastSourceLocation().end()), QStringLiteral(")"));
        }
        return true;
    }

    bool visit(AST::IdentifierExpression *node) override
    {
        reserved(node->name, node->identifierToken);
        return true;
    }
    bool visit(AST::PatternElement *node) override
    {
        reserved(node->bindingIdentifier, node->identifierToken);
        return true;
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

    // Where a statement ends, the semicolon the parser inserted included (it has no length).
    static int statementEnd(AST::Statement *statement) { return int(statement->lastSourceLocation().end()); }

    void function(AST::FunctionExpression *node)
    {
        reserved(node->name, node->identifierToken);
        // A generator keeps its frame while it waits: no depth, only ticks.
        const QString enter = node->isGenerator ? tickText : enterText + tickText;
        const QString leave = node->isGenerator ? QString() : leaveText;
        // An arrow's body is a block when a brace follows its `=>`; else it is one expression.
        int arrow = -1;
        if (node->isArrowFunction) {
            arrow = arrowBodyBegin(node);
            const int first = arrow < 0 ? -1 : skipBlank(arrow);
            if (first < 0) {
                fail(QStringLiteral("an arrow function this parser does not know"), int(node->lbraceToken.startLine));
                return;
            }
            arrow = at(quint32(first)) == QLatin1Char('{') ? -1 : arrow;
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
        // Directives stay first, or they would be no directives.
        int begin = int(node->lbraceToken.end());
        bool directives = false;
        for (AST::StatementList *it = node->body; it; it = it->next) {
            auto *statement = AST::cast<AST::ExpressionStatement *>(it->statement);
            if (!statement || !AST::cast<AST::StringLiteral *>(statement->expression))
                break;
            begin = statementEnd(statement);
            directives = true;
        }
        // A directive may end without its semicolon.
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
            open(int(block->lbraceToken.end()), tickText);
            return;
        }
        // One statement becomes a block of the tick and that statement.
        open(head, QLatin1Char('{') + tickText);
        close(statementEnd(body), QStringLiteral("}"));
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

Result instrument(const QString &source, Mode mode)
{
    Result result;
    Parsed parsed(source);
    if (!parsed.ok) {
        result.error = parsed.error;
        result.errorLine = parsed.errorLine;
        return result;
    }
    Rewriter rewriter(source);
    AST::Node *root = parsed.parser.rootNode();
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
    const auto quoted = [](const QString &text) {
        const QByteArray json = QJsonDocument(QJsonArray { QJsonValue(text) }).toJson(QJsonDocument::Compact);
        return QString::fromUtf8(json.mid(1, json.size() - 2));
    };

    QString text = body;
    if (mode == Mode::Eval) {
        // Before everything: the step's completion value stays the last statement's. A text
        // the parser takes only at the very beginning of a program is evaluated as it is.
        text = QStringLiteral("let __q=__qs;") + body;
        if (!Parsed(text).ok)
            text = QStringLiteral("let __q=__qs;eval(%1)").arg(quoted(body));
    } else if (mode == Mode::Expression) {
        auto *program = AST::cast<AST::Program *>(root);
        AST::StatementList *statements = program ? program->statements : nullptr;
        auto *statement = statements && !statements->next ? AST::cast<AST::ExpressionStatement *>(statements->statement)
                                                         : nullptr;
        text.clear();
        if (statement && statement->expression) {
            QList<Edit> edits = rewriter.edits;
            // From the very beginning: an arrow's first location leaves out its parenthesis.
            edits.append({ 0, 0, std::numeric_limits<int>::min(), QStringLiteral("(function(__q){return (") });
            edits.append({ int(statement->expression->lastSourceLocation().end()), 1, std::numeric_limits<int>::max(),
                           QStringLiteral(");})") });
            text = apply(source, edits);
            if (!Parsed(text).ok)
                text.clear();
        }
        // More than one expression: the program runs as it is, for its completion value.
        if (text.isEmpty())
            text = QStringLiteral("(function(__q){return eval(%1);})").arg(quoted(body));
    }
    result.text = text;
    return result;
}

} // namespace ScriptInstrument
