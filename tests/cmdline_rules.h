// cmdline_rules.h — Windows command lines and the argv a Windows C runtime makes of them, written from its rules.
//
// The rules: blanks and tabs separate arguments; a double quote opens or closes
// a quoted stretch, in which blanks and tabs are plain; inside one, two double
// quotes give one double quote and the stretch goes on; before a double quote,
// 2n backslashes give n backslashes (and the quote counts as above), 2n+1 give
// n and a literal double quote; backslashes not before a double quote are plain.
#ifndef KELMOOR_TESTS_CMDLINE_RULES_H
#define KELMOOR_TESTS_CMDLINE_RULES_H

#include <string>
#include <vector>

namespace cmdline_rules {

struct Row { const char* line; std::vector<std::string> argv; };

inline const std::vector<Row>& Rows() {
  static const std::vector<Row> rows = {
      {"", {}},
      {"   ", {}},
      {"a b  c", {"a", "b", "c"}},
      {"-a\t x.zip\t", {"-a", "x.zip"}},
      {"\"my game.zip\" file_id.diz", {"my game.zip", "file_id.diz"}},
      {"C:\\FILES\\A.ZIP \\\\server\\x", {"C:\\FILES\\A.ZIP", "\\\\server\\x"}},
      {"a\\\\b\\c d\\", {"a\\\\b\\c", "d\\"}},          // backslashes not before a quote are plain
      {"\\\"quoted\\\"", {"\"quoted\""}},                 // \" is a quote
      {"\"a\\\\\" b", {"a\\", "b"}},                     // \\" is a backslash, then the quote closes
      {"\"a\\\\\\\" b\"", {"a\\\" b"}},                  // \\\" is a backslash and a quote
      {"a\\\\\\\\\"b c\"", {"a\\\\b c"}},                // \\\\" is two backslashes, the quote opens
      {"a\"\"b \"\"", {"ab", ""}},                       // "" opens and closes: nothing, or an empty argument
      {"\"\" \"\" x", {"", "", "x"}},
      {"\"a\"\"b\"", {"a\"b"}},                          // inside quotes "" is a quote
      {"\"a \"\" b\" c", {"a \" b", "c"}},               // ... and the stretch goes on
      {"\"\"\"\"", {"\""}},                              // open, a quote, close
      {"\"\"\"x y\"", {"\"x y"}},                        // open, a quote, and the stretch goes on
      {"\"C:\\my tmp\\\\\"\"file id.diz\"", {"C:\\my tmp\\\"file id.diz"}},  // two quoted values side by side
      {"\"unclosed quote", {"unclosed quote"}},
      {"x;rm -rf $(id) `id` | y", {"x;rm", "-rf", "$(id)", "`id`", "|", "y"}},
      {"a\"b c\"d e", {"ab cd", "e"}},                   // a quoted stretch inside an argument
      {"\"a\tb\" \"\\\\\\\\\"", {"a\tb", "\\\\"}},       // a tab inside quotes; \\\\" closes with two
  };
  return rows;
}

// Argument lists that a command line must carry through whole, and the line the
// quoting rules give for each alone (quotes only where a blank, tab, line feed,
// vertical tab or double quote asks for them, or for an empty argument).
struct Quoted { const char* argument; const char* line; };

inline const std::vector<Quoted>& QuotedArguments() {
  static const std::vector<Quoted> rows = {
      {"", "\"\""},
      {"arc.zip", "arc.zip"},
      {"C:\\FILES\\ARC.ZIP", "C:\\FILES\\ARC.ZIP"},
      {"a;$(rm -rf x)", "\"a;$(rm -rf x)\""},
      {"my game.zip", "\"my game.zip\""},
      {"a\tb", "\"a\tb\""},
      {"say \"hi\"", "\"say \\\"hi\\\"\""},
      {"q\"", "\"q\\\"\""},
      {"C:\\my dir\\", "\"C:\\my dir\\\\\""},
      {"C:\\a b\\c", "\"C:\\a b\\c\""},
      {"a\\\"b", "\"a\\\\\\\"b\""},
      {"x\\\\ y\\\\", "\"x\\\\ y\\\\\\\\\""},
      {"end\\", "end\\"},
      {"line\nfeed", "\"line\nfeed\""},
      {"\"", "\"\\\"\""},
  };
  return rows;
}

}  // namespace cmdline_rules

#endif
