#pragma once
// Every keyword of the language. Keywords match as exact, case-sensitive
// prefixes (see SourceCursor::matchKeyword), so where one keyword begins
// another, the longer one must be tried first.

#include <string_view>

namespace frontend::keyword {

using K = std::u16string_view;

// Declarations.
inline constexpr K IS = u"IS", A = u"A", FUNCTION = u"FUNCTION", OF = u"OF", NO = u"NO",
                   PARAMETERS = u"PARAMETERS", PARAMETER = u"PARAMETER", THAT = u"THAT",
                   IMPLEMENTS = u"IMPLEMENTS", IT = u"IT", USES = u"USES", LOCAL = u"LOCAL",
                   VARIABLES = u"VARIABLES", VARIABLE = u"VARIABLE", END = u".";

// The labeled-statement frame.
inline constexpr K THE = u"THE", STATEMENT = u"STATEMENT", LABELED = u"LABELED";

// Statement forms.
inline constexpr K STATING = u"STATING", CALLING = u"CALLING", COMING = u"COMING",
                   FROM = u"FROM", GOING = u"GOING", TO = u"TO", RETURNS = u"RETURNS",
                   READING = u"READING", SAYING = u"SAYING", AS = u"AS", CHAR = u"CHAR",
                   COMMA = u",";

// Operators of the operator form (NOT, which assigns, is among the operands).
inline constexpr K LESS_EQUAL = u"<=", LESS = u"<", GREATER_EQUAL = u">=", GREATER = u">",
                   NOT_EQUAL = u"!=", EQUAL = u"==", PLUS = u"+", MINUS = u"-", TIMES = u"*",
                   DIVIDED = u"/", REMAINDER = u"%";

// Operands.
inline constexpr K IGNORED = u"IGNORED", IGNORE = u"IGNORE", NOT = u"NOT",
                   ANYTHING = u"ANYTHING", NOTHING = u"NOTHING";

inline constexpr char16_t QUOTE = u'"';

// Every keyword that is a word, as a label could be mistaken for one.
inline constexpr K kWords[] = {IS,       A,         FUNCTION, OF,      NO,        PARAMETERS, PARAMETER,
                               THAT,     IMPLEMENTS, IT,      USES,    LOCAL,     VARIABLES,  VARIABLE,
                               THE,      STATEMENT, LABELED,  STATING, CALLING,   COMING,     FROM,
                               GOING,    TO,        RETURNS,  READING, SAYING,    AS,         CHAR,
                               IGNORED,  IGNORE,    NOT,      ANYTHING, NOTHING};

}  // namespace frontend::keyword
