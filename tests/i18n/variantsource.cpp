/*
 * Resolves, line by line, the conditionals of a source text that test variant macros, keeping one
 * Frame per open #if on a stack. variantTest decides whether a condition names only a variant
 * macro and whether it holds; every input line gives exactly one output line, itself or empty.
 */
#include "variantsource.h"

#include <QRegularExpression>
#include <QStringList>
#include <QVector>

namespace {

struct Frame {
    bool variant; // the #if tests a variant macro
    // Whether the lines around this #if were kept; no branch of it is kept otherwise.
    bool parentActive;
    bool branchTaken; // a branch of this frame was already kept
    bool active;
};

enum class Test { None, True, False };

// Result of a directive's condition when it names only a variant macro.
Test variantTest(const QString &keyword, const QString &condition, const QString &variantMacro)
{
    static const QRegularExpression definedTest(
        QStringLiteral(R"(^(!?)\s*defined\s*\(?\s*(ZIRVO_VARIANT_\w+)\s*\)?$)"));
    static const QRegularExpression bareMacro(QStringLiteral(R"(^(ZIRVO_VARIANT_\w+)$)"));
    bool holds = false;
    if (keyword == QLatin1String("ifdef") || keyword == QLatin1String("ifndef")) {
        const auto match = bareMacro.match(condition);
        if (!match.hasMatch())
            return Test::None;
        // Only one variant macro counts as defined: for variantMacro ZIRVO_VARIANT_X, #ifndef
        // ZIRVO_VARIANT_Y holds, since the names differ and the keyword is not ifdef.
        holds = (match.captured(1) == variantMacro) == (keyword == QLatin1String("ifdef"));
    } else {
        const auto match = definedTest.match(condition);
        if (!match.hasMatch())
            return Test::None;
        holds = (match.captured(2) == variantMacro) == match.captured(1).isEmpty();
    }
    return holds ? Test::True : Test::False;
}

} // namespace

QString variantSource(const QString &source, const QString &variantMacro)
{
    // The condition is taken without surrounding spaces or a trailing // comment; a line that is
    // no directive gets an empty keyword.
    static const QRegularExpression directive(QStringLiteral(R"(^\s*#\s*(\w+)\s*(.*?)\s*(//.*)?$)"));
    QVector<Frame> frames;
    QStringList out;
    auto active = [&frames] { return frames.isEmpty() || frames.last().active; };

    for (const QString &line : source.split(QLatin1Char('\n'))) {
        const auto match = directive.match(line);
        const QString keyword = match.hasMatch() ? match.captured(1) : QString();
        const QString condition = match.hasMatch() ? match.captured(2) : QString();
        if (keyword == QLatin1String("if") || keyword == QLatin1String("ifdef") || keyword == QLatin1String("ifndef")) {
            const Test test = variantTest(keyword, condition, variantMacro);
            const bool parent = active();
            if (test == Test::None) {
                // A conditional on anything else stays as active as its parent, so all its
                // branches are kept.
                frames.append({false, parent, true, parent});
                out.append(parent ? line : QString());
            } else {
                frames.append({true, parent, test == Test::True, parent && test == Test::True});
                out.append(QString());
            }
            continue;
        }
        if (!frames.isEmpty() && frames.last().variant
            && (keyword == QLatin1String("elif") || keyword == QLatin1String("else"))) {
            Frame &frame = frames.last();
            // An #elif whose condition is not a variant test counts as holding.
            const bool holds =
                keyword == QLatin1String("else") || variantTest(keyword, condition, variantMacro) != Test::False;
            // With ZIRVO_VARIANT_X, #if defined(ZIRVO_VARIANT_Y) keeps nothing, #elif
            // defined(ZIRVO_VARIANT_X) becomes active and takes the branch, and a later #else
            // stays inactive.
            frame.active = frame.parentActive && !frame.branchTaken && holds;
            frame.branchTaken = frame.branchTaken || holds;
            out.append(QString());
            continue;
        }
        if (keyword == QLatin1String("endif") && !frames.isEmpty()) {
            const Frame frame = frames.takeLast();
            out.append(!frame.variant && frame.parentActive ? line : QString());
            continue;
        }
        out.append(active() ? line : QString());
    }
    return out.join(QLatin1Char('\n'));
}
