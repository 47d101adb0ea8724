// Every translatable text of the pages is looked up where the English catalogue holds it.
//
// lupdate files a qsTr text under the page file's name without ".qml" ("DevInfoForm.ui").
// The engine agrees for a binding that is one qsTr call of literals (it compiles it as a
// translation), but a qsTr evaluated as JavaScript takes the file's base name, cut at the
// first dot ("DevInfoForm"). In a *Form.ui.qml file such a text finds no English.
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>

#include <memory>

#include <private/qqmljsast_p.h>
#include <private/qqmljsastvisitor_p.h>
#include <private/qqmljsengine_p.h>
#include <private/qqmljslexer_p.h>
#include <private/qqmljsparser_p.h>

using namespace QQmlJS;

namespace {

struct TextCall
{
    int line = 0;
    QString source;
    QString comment;
    bool binding = false;    // the whole value of a property binding
};

QString literal(AST::ExpressionNode *node, bool *ok)
{
    auto *text = AST::cast<AST::StringLiteral *>(node);
    *ok = text != nullptr;
    return text ? text->value.toString() : QString();
}

// The qsTr calls of one file, each marked with the way the engine evaluates it.
class TextCalls : public AST::Visitor
{
public:
    QList<TextCall> calls;
    QStringList problems;

    bool visit(AST::UiScriptBinding *node) override
    {
        markTranslation(node->statement);
        return true;
    }

    bool visit(AST::UiPublicMember *node) override
    {
        markTranslation(node->statement);
        return true;
    }

    bool visit(AST::CallExpression *node) override
    {
        auto *base = AST::cast<AST::IdentifierExpression *>(node->base);
        if (!base || base->name != QLatin1String("qsTr"))
            return true;
        TextCall call;
        call.line = int(base->identifierToken.startLine);
        call.binding = m_translations.contains(node);
        bool ok = false;
        AST::ArgumentList *args = node->arguments;
        call.source = args ? literal(args->expression, &ok) : QString();
        if (!ok) {
            problems << QStringLiteral("line %1: qsTr of a text lupdate cannot read").arg(call.line);
            return true;
        }
        if (args->next)
            call.comment = literal(args->next->expression, &ok);
        calls << call;
        return true;
    }

    void throwRecursionDepthError() override { problems << QStringLiteral("nested too deep to read"); }

private:
    // The engine's rule for a binding it translates itself: qsTr("text"[, "comment"[, n]])
    // with literals, and nothing else in the expression.
    void markTranslation(AST::Statement *statement)
    {
        auto *expression = AST::cast<AST::ExpressionStatement *>(statement);
        auto *call = expression ? AST::cast<AST::CallExpression *>(expression->expression) : nullptr;
        auto *base = call ? AST::cast<AST::IdentifierExpression *>(call->base) : nullptr;
        if (!base || base->name != QLatin1String("qsTr") || !call->arguments)
            return;
        AST::ArgumentList *args = call->arguments;
        if (!AST::cast<AST::StringLiteral *>(args->expression))
            return;
        args = args->next;
        if (args) {
            if (!AST::cast<AST::StringLiteral *>(args->expression))
                return;
            args = args->next;
        }
        if (args) {
            if (!AST::cast<AST::NumericLiteral *>(args->expression))
                return;
            args = args->next;
        }
        if (!args)
            m_translations.insert(call);
    }

    QSet<AST::CallExpression *> m_translations;
};

QStringList pageFiles()
{
    QStringList files;
    QDirIterator it(QStringLiteral(":/"), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (path.startsWith(QLatin1String(":/qt-project.org")) || path.startsWith(QLatin1String(":/qt/")))
            continue;
        if (path.endsWith(QLatin1String(".qml")) || path.endsWith(QLatin1String(".js")))
            files << path;
    }
    files.sort();
    return files;
}

// ".pragma" and ".import" lines of a script are read by the engine before the parser.
QString withoutDirectives(QString code)
{
    const QStringList lines = code.split(QLatin1Char('\n'));
    QStringList kept;
    for (const QString &line : lines)
        kept << (line.trimmed().startsWith(QLatin1Char('.')) ? QString() : line);
    return kept.join(QLatin1Char('\n'));
}

// Answers nothing and notes under which context each text was asked for.
class RecordingTranslator : public QTranslator
{
public:
    QMap<QString, QString> asked;

    QString translate(const char *context, const char *source, const char *, int) const override
    {
        const QString name = QString::fromUtf8(context);
        if (name.startsWith(QLatin1String("ProbeForm")))
            const_cast<RecordingTranslator *>(this)->asked.insert(QString::fromUtf8(source), name);
        return QString();
    }
    bool isEmpty() const override { return false; }
};

} // namespace

class tst_PageTexts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void contexts_data();
    void contexts();
    void readerAgreesWithEngine();

private:
    QTranslator m_english;
    QList<TextCall> callsOf(const QString &path, QStringList *problems);
};

void tst_PageTexts::initTestCase()
{
    QVERIFY(m_english.load(QStringLiteral(":/i18n/quorvel_en.qm")));
    QVERIFY(pageFiles().size() > 100);
}

QList<TextCall> tst_PageTexts::callsOf(const QString &path, QStringList *problems)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *problems << QStringLiteral("unreadable");
        return {};
    }
    const bool qml = path.endsWith(QLatin1String(".qml"));
    QString code = QString::fromUtf8(file.readAll());
    if (!qml)
        code = withoutDirectives(code);
    Engine engine;
    Lexer lexer(&engine);
    lexer.setCode(code, 1, qml);
    Parser parser(&engine);
    if (!(qml ? parser.parse() : parser.parseProgram())) {
        for (const DiagnosticMessage &message : parser.diagnosticMessages())
            *problems << QStringLiteral("line %1: %2").arg(message.loc.startLine).arg(message.message);
        return {};
    }
    TextCalls visitor;
    parser.rootNode()->accept(&visitor);
    *problems << visitor.problems;
    return visitor.calls;
}

void tst_PageTexts::contexts_data()
{
    QTest::addColumn<QString>("path");
    for (const QString &path : pageFiles())
        QTest::newRow(qPrintable(path)) << path;
}

void tst_PageTexts::contexts()
{
    QFETCH(QString, path);
    QStringList faults;
    const QList<TextCall> calls = callsOf(path, &faults);
    const QString name = QFileInfo(path).fileName();
    // lupdate's context, which is also the engine's for a translation binding.
    const QString filed = name.left(name.lastIndexOf(QLatin1Char('.')));
    // The engine's context for qsTr run as JavaScript.
    const QString evaluated = QFileInfo(path).baseName();
    for (const TextCall &call : calls) {
        const QString english = m_english.translate(filed.toUtf8(), call.source.toUtf8(), call.comment.toUtf8());
        if (english.isEmpty())
            continue;
        const QString context = call.binding ? filed : evaluated;
        const QString found = m_english.translate(context.toUtf8(), call.source.toUtf8(), call.comment.toUtf8());
        if (found != english)
            faults << QStringLiteral("line %1: \"%2\" is looked up under %3, the catalogue holds \"%4\" under %5")
                          .arg(call.line).arg(call.source, context, english, filed);
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1String("\n  "))));
}

// The reader's rule is the engine's: a probe page in the suffix's form, run with a
// translator that records the context of each lookup.
void tst_PageTexts::readerAgreesWithEngine()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ProbeForm.ui.qml"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("import QtQml\n"
               "QtObject {\n"
               "    property bool flag: true\n"
               "    property string a: qsTr(\"a\")\n"
               "    property string b: qsTr(\"b\", \"note\")\n"
               "    property string c: flag ? qsTr(\"c\") : \"\"\n"
               "    property var d: [qsTr(\"d\")]\n"
               "    property string e: qsTr(\"e\") + \":\"\n"
               "    function f() { return qsTr(\"f\") }\n"
               "    property string fromF: f()\n"
               "    property QtObject inner: QtObject { property string text: qsTr(\"g\") }\n"
               "}\n");
    file.close();

    QStringList problems;
    QMap<QString, QString> reader;
    for (const TextCall &call : callsOf(path, &problems))
        reader.insert(call.source, call.binding ? QStringLiteral("ProbeForm.ui") : QStringLiteral("ProbeForm"));
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));

    RecordingTranslator recorder;
    QCoreApplication::installTranslator(&recorder);
    QQmlEngine engine;
    QQmlComponent component(&engine, QUrl::fromLocalFile(path));
    std::unique_ptr<QObject> page(component.create());
    QCoreApplication::removeTranslator(&recorder);
    QVERIFY2(page, qPrintable(component.errorString()));

    QCOMPARE(reader.keys(), QStringList({ "a", "b", "c", "d", "e", "f", "g" }));
    QCOMPARE(recorder.asked, reader);
    // Both kinds are in the probe, so the rule is shown both ways.
    QCOMPARE(reader.value(QStringLiteral("a")), QStringLiteral("ProbeForm.ui"));
    QCOMPARE(reader.value(QStringLiteral("c")), QStringLiteral("ProbeForm"));
}

QTEST_GUILESS_MAIN(tst_PageTexts)
#include "tst_pagetexts.moc"
